// The portable XML reading (rapidxml) beside pugixml: the same values and
// notes from every property list the game ships and from odd but good
// files, both refusing the broken ones; the same settings read from what the
// store writes, and the same refusals of damaged settings files.
#include "engine/resources/PropertyList.h"
#include "engine/resources/Xml.h"
#include "engine/store/SettingsCodec.h"
#include "tests/portable/PortableTestFiles.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <bit>
#include <cstring>
#include <sstream>

namespace {

using engine::PlistValue;
using engine::PropertyList;
using engine::SettingsCodec;
namespace native = engine::native;
namespace portable = engine::portable;

// A value written out whole, reals by their bits, so that two can be compared.
void describe(const PlistValue& v, std::ostringstream& out) {
    // The text is built by recursion: a dictionary or array writes its brackets and calls
    // describe() again for each member, all into the one stream, which is never read back here.
    switch (v.type()) {
    case PlistValue::Type::Dict:
        out << "{";
        for (const auto& [k, e] : v.entries()) {
            out << k << "=";
            describe(e, out);
            out << ";";
        }
        out << "}";
        return;
    case PlistValue::Type::Array:
        out << "[";
        for (const auto& e : v.items()) {
            describe(e, out);
            out << ",";
        }
        out << "]";
        return;
    case PlistValue::Type::Real:
        // With the stream's default six digits, 0.1 and 0.1000000001 would look alike. The 64 bits
        // tell apart values that differ in the last place, and also 0.0 from -0.0.
        out << "real:" << std::bit_cast<std::uint64_t>(*v.asNumber());
        return;
    case PlistValue::Type::Data:
        out << "data:" << std::string(v.asData()->begin(), v.asData()->end());
        return;
    default:
        // The type's number goes first because the values alone can look the same: an integer 1
        // and a true both stream as "1".
        out << static_cast<int>(v.type()) << ":";
        if (auto s = v.asString()) out << *s;
        if (auto i = v.asInteger()) out << *i;
        if (auto b = v.asBool()) out << *b;
    }
}

// Notes follow the value, one to a line in the order given, so readings with equal values but
// different notes still differ. A result without a value yields its notes alone.
std::string described(const PropertyList::Result& r) {
    std::ostringstream out;
    if (r.value) describe(*r.value, out);
    for (const auto& note : r.notes)
        out << "\nnote: " << note;
    return out.str();
}

// Both read the same value and notes, or both refuse, saying on which line.
void expectSamePlist(std::string_view text, const std::string& name, bool good) {
    // The ASSERT below leaves this helper and not the test that called it, so after one bad case
    // the caller's loop goes on to the next. The trace puts the case's name into each failure.
    SCOPED_TRACE(name);
    const PropertyList::Result a = PropertyList::parse(text, {}, native::xml());
    const PropertyList::Result b = PropertyList::parse(text, {}, portable::xml());
    ASSERT_EQ(a.value.has_value(), b.value.has_value()) << "native: " << a.error << "; portable: " << b.error;
    // Agreement alone is not enough: two parsers that both refused a good file would pass the
    // check above.
    EXPECT_EQ(a.value.has_value(), good) << a.error;
    if (a.value) {
        EXPECT_EQ(described(a), described(b));
    } else {
        // The wording of the two errors is not compared. What is required is that the portable one
        // contains "(line ".
        EXPECT_NE(b.error.find("(line "), std::string::npos) << b.error;
    }
}

TEST(XmlBackend, SameValuesFromEveryGeneratedPropertyListAndTheCorpus) {
    int lists = 0;
    for (const auto& path : portabletest::filesBelow(portabletest::assetDir(), ".plist")) {
        const auto bytes = portabletest::readBytes(path);
        expectSamePlist({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path.filename().string(),
                        true);
        ++lists;
    }
    // Without a lower bound, a wrong asset folder would give a loop over nothing and a passing
    // test. At least 21 lists must have been compared.
    EXPECT_GT(lists, 20);
    for (const char* corpus : {"plist", "particle", "spritesheet"})
        for (const auto& path : portabletest::filesBelow(portabletest::corpusDir(corpus), "")) {
            const auto bytes = portabletest::readBytes(path);
            expectSamePlist({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                            path.filename().string(), true);
        }
}

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

TEST(XmlBackend, OddButGoodPropertyListsReadAlike) {
    // "&unknown;", "&#xZ;" and "&#;" name no character, yet the text has to be accepted. The test
    // does not fix what they turn into, merely that both parsers make the same of them; likewise
    // for carriage returns, text split by a comment and repeated keys.
    const std::pair<const char*, std::string> cases[] = {
        {"CRLF line ends in text",
         plist("<dict>\r\n<key>a\r\nb</key>\r\n<string>x\ry\r\nz</string>\r\n</dict>")},
        {"entities and character references",
         plist("<array><string>&lt;&amp;&gt;&quot;&apos; &#65;&#x42;&#x20ac; &unknown; &#xZ; &#; "
               "&amp</string></array>")},
        {"text of spaces only",
         plist("<dict><key> </key><string>   </string><key>t</key><string>\t\n</string></dict>")},
        {"CDATA beside text",
         plist("<array><string>a<![CDATA[<b> & c]]>d</string><string><![CDATA[]]></string></array>")},
        {"comments and processing instructions",
         plist("<!-- top --><dict><!-- c --><key>k</key><?pi x?><integer>1<!-- in -->2</integer></dict>")},
        {"no prologue, DOCTYPE with a subset",
         "<!DOCTYPE plist [<!ENTITY e "
         "\"x\">]><plist><array><true/><false></false><real>1.5e3</real></array></plist>"},
        {"bare value", "<dict><key>frames</key><dict/></dict>"},
        {"unknown elements and attributes",
         plist("<dict version=\"2\"><key>k</key><colour "
               "a='1'>red</colour><key>n</key><integer>0x1F</integer></dict>")},
        {"duplicate keys",
         plist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>")},
        {"data and dates",
         plist("<array><data>\n  aGVs\n  bG8=\n</data><date>2026-12-25T09:00:00Z</date></array>")},
        {"BOM", "\xEF\xBB\xBF" + plist("<string>b</string>")},
        {"empty elements", plist("<array><string/><integer/><real/><dict/><array/></array>")},
    };
    for (const auto& [name, text] : cases)
        expectSamePlist(text, name, true);
}

TEST(XmlBackend, BrokenPropertyListsAreRefusedByBoth) {
    std::string deep = plist(std::string(70 * 7, ' '));
    // Seventy arrays are opened, so the closing plist tag that plist() appends meets an open
    // array. Whether a parser stops at the depth or at the wrong closing tag, it has a reason to
    // refuse.
    deep = plist([] {
        std::string s;
        for (int i = 0; i < 70; ++i)
            s += "<array>";
        return s; // never closed
    }());
    // A reader that called itself once per level would go 5000 calls deep on this text; the test
    // asks for an ordinary refusal.
    std::string deepElements;
    for (int i = 0; i < 5000; ++i)
        deepElements += "<a>";
    // Two kinds of fault are mixed. Some texts are not well-formed XML, such as the one with an
    // unterminated comment; others are, and break the rules of property lists instead, such as a
    // key without a value. Both kinds must end in an empty result.
    const std::pair<const char*, std::string> cases[] = {
        {"unclosed root", "<plist><dict><key>a</key><string>b</string></dict>"},
        {"mismatched closing tag", plist("<dict><key>a</key><string>b</strong></dict>")},
        {"unterminated comment", plist("<array><!-- open </array>")},
        {"unterminated CDATA", plist("<array><string><![CDATA[x</string></array>")},
        {"attribute without quotes", plist("<dict a=1><key>k</key><true/></dict>")},
        {"text after the root", plist("<true/>") + "trailing words"},
        {"two values in plist", plist("<true/><false/>")},
        {"value without a key", plist("<dict><string>v</string></dict>")},
        {"key without a value", plist("<dict><key>a</key></dict>")},
        {"element inside a string", plist("<array><string>a<b/>c</string></array>")},
        {"malformed integer", plist("<array><integer>12abc</integer></array>")},
        {"bad base64", plist("<array><data>!!!</data></array>")},
        {"true with text", plist("<array><true>yes</true></array>")},
        {"containers nested too deep, unclosed", deep},
        {"elements nested very deep", deepElements},
        {"empty", ""},
        {"not XML", "hello"},
        {"cut in a tag", plist("<dict><key>a</key><stri")},
    };
    for (const auto& [name, text] : cases)
        expectSamePlist(text, name, false);
}

// The settings file as pugixml wrote it before the engine wrote it itself.
std::string writtenByPugixml(const engine::SettingsMap& values) {
    struct Writer final : pugi::xml_writer {
        std::string out;
        void write(const void* data, std::size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    };
    // The body of each entry as encode() spells it, taken from its own line.
    const std::string encoded = SettingsCodec::encode(values);
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("settings");
    root.append_attribute("format") = "1";
    std::istringstream lines(encoded);
    std::string line;
    // This relies on encode() writing one entry to a line, in the map's own order: each pass reads
    // on to the next line that holds a key and takes it for the current entry. The declaration and
    // root lines hold no key and are passed over.
    for (const auto& [key, value] : values) {
        // Escaped key and text as the codec escapes them: between the quotes and between the tags.
        do
            std::getline(lines, line);
        while (line.find(" key=\"") == std::string::npos);
        // The 6 is the length of the text searched for. In the PrvDate entry, indented by two
        // spaces, that text is at 6, so the key starts at 12 and k1 is 19. The closing tag is at
        // 29, which leaves 29 - 19 - 2 = 8 characters of value from 21 on.
        const std::size_t k0 = line.find(" key=\"") + 6, k1 = line.find("\">", k0);
        const std::size_t t1 = line.rfind("</");
        pugi::xml_node entry = root.append_child(SettingsCodec::typeName(value));
        entry.append_attribute("key") = line.substr(k0, k1 - k0).c_str();
        const std::string text = line.substr(k1 + 2, t1 - k1 - 2);
        // An empty text gets no child node; format_no_empty_element_tags below still makes pugixml
        // write a start and an end tag instead of the short form.
        if (!text.empty()) entry.append_child(pugi::node_pcdata).set_value(text.c_str());
    }
    // With no entries the root would come out on one line. A newline as its text puts the closing
    // tag on a line of its own, the form encode() is compared with.
    if (values.empty()) root.append_child(pugi::node_pcdata).set_value("\n");
    Writer writer;
    // Keys and texts were cut out already escaped. Without format_no_escapes pugixml would escape
    // them again and turn the ampersand of each entity into another entity.
    doc.save(writer, "  ", pugi::format_indent | pugi::format_no_escapes | pugi::format_no_empty_element_tags,
             pugi::encoding_utf8);
    return SettingsCodec::seal(writer.out);
}

// The damage test edits the second map's text by searching for parts of it, so PrvDate, its value
// 22122026 and AdScale must stay there, with PrvDate as the single int.
const engine::SettingsMap kStores[] = {
    {},
    {{"isMusicOn", true},
     {"PrvDate", 22122026},
     {"AdScale", 1.0f},
     {"nextAdmobTime", std::string("1766400000000")}},
    {{"spaces", std::string("   ")},
     {"empty", std::string()},
     {"quote\"&<>", std::string("a\"b&c<d>e\n\t\x01")},
     {"unicode", std::string("\xc3\xa9t\xc3\xa9 \xe2\x82\xac")},
     {"double", 0.1},
     {"negative", -7},
     {"tiny", 1e-30f}},
};

TEST(XmlBackend, SettingsWrittenAsBeforeAndReadAlike) {
    for (const auto& values : kStores) {
        const std::string text = SettingsCodec::encode(values);
        EXPECT_EQ(text, writtenByPugixml(values));
        const auto a = SettingsCodec::decode(text, native::xml());
        const auto b = SettingsCodec::decode(text, portable::xml());
        ASSERT_TRUE(a.ok) << a.error;
        ASSERT_TRUE(b.ok) << b.error;
        // Numbers are compared without a tolerance, so 0.1 and 1e-30f must survive being written
        // and read.
        EXPECT_EQ(a.values, values);
        EXPECT_EQ(b.values, values);
    }
}

TEST(XmlBackend, DamagedSettingsFilesAreRefusedByBoth) {
    const std::string good = SettingsCodec::encode(kStores[1]);
    const std::string body = good.substr(0, good.rfind("<!--"));
    // Sealing the damaged text anew means that the refusal has to come from reading the contents,
    // not from a seal that no longer fits.
    auto resealed = [](std::string b) { return SettingsCodec::seal(b); };
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string b = body;
        // The first match is replaced in a fresh copy of the body, so damage does not add up from
        // case to case. If the text were not found, find() would give npos and replace() would
        // throw.
        b.replace(b.find(from), from.size(), to);
        return resealed(b);
    };
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"bit flipped",
         [&] {
             std::string t = good;
             t[70] ^= 4;
             return t;
         }()},
        {"unclosed entry", replaced("</int>", "")},
        {"mismatched closing tag", replaced("</int>", "</bool>")},
        {"entry without a key", replaced(" key=\"PrvDate\"", "")},
        {"CDATA value", replaced(">22122026<", "><![CDATA[22122026]]><")},
        {"nested element", replaced(">22122026<", "><b>22122026</b><")},
        {"repeated key", replaced("key=\"PrvDate\"", "key=\"AdScale\"")},
        {"value of the wrong type", replaced(">22122026<", ">twenty<")},
        {"comment inside", replaced(">22122026<", "><!--x-->22122026<")},
        {"another root", replaced("<settings format=\"1\">", "<other format=\"1\">")},
        {"not XML", resealed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings format=\"1\">\n  <int "
                             "key=\"a\">1</int\n</settings>\n")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const auto a = SettingsCodec::decode(text, native::xml());
        const auto b = SettingsCodec::decode(text, portable::xml());
        EXPECT_FALSE(a.ok);
        EXPECT_FALSE(b.ok);
        EXPECT_FALSE(b.error.empty());
    }
}

} // namespace
