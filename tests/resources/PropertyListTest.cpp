/*
 * Runs plist text through PropertyList::parse and checks what comes back: a value tree on success,
 * an error message on failure, and notes about input that was accepted with a remark. Tests of
 * good input mostly go through parseOk, which unwraps the value, while tests of bad input look at
 * the raw result. Full documents are built by wrap, and literals without it exercise a missing
 * prologue or a bare root. The remaining tests cover the forgiving accessors of PlistValue and the
 * limits on depth, size and value count.
 */
#include "engine/resources/PropertyList.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

using engine::PlistValue;
using engine::PropertyList;

namespace {

std::string wrap(const std::string& body) {
    return fixtures::plistDocument(body);
}

// Uses EXPECT rather than ASSERT because a fatal assertion needs a function returning void. After
// a failed parse the caller therefore goes on with a default PlistValue, and the parser's error
// text is in the log.
PlistValue parseOk(const std::string& text) {
    auto result = PropertyList::parse(text);
    EXPECT_TRUE(result.value) << result.error;
    return result.value ? *result.value : PlistValue();
}

TEST(PropertyList, EveryValueTypeAndNesting) {
    PlistValue root = parseOk(wrap(R"(<dict>
  <key>name</key><string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#65;&#x42; &#x263A;</string>
  <key>count</key><integer> -42 </integer>
  <key>big</key><integer>9223372036854775807</integer>
  <key>ratio</key><real>0.600000023841858</real>
  <key>exp</key><real>-1.5e3</real>
  <key>yes</key><true/>
  <key>no</key><false></false>
  <key>blob</key><data>
      SGVs
      bG8=
  </data>
  <key>when</key><date>2023-05-01T12:30:00Z</date>
  <key>list</key><array><integer>1</integer><array/><dict/><string/></array>
  <key>nested</key><dict><key>inner</key><dict><key>deep</key><string>x</string></dict></dict>
</dict>)"));
    // Fatal, because the lines below dereference the results of find without checking them.
    ASSERT_TRUE(root.isDict());
    // Covers the five predefined entities and both numeric forms: decimal 65 is A, hex 42 is B,
    // and hex 263A must come out as the three UTF-8 bytes E2 98 BA.
    EXPECT_EQ(root.text("name"), "a & b <c> \"d\" 'e' AB \xE2\x98\xBA");
    EXPECT_EQ(root.find("count")->asInteger(), -42);
    EXPECT_EQ(root.find("big")->asInteger(), INT64_MAX);
    EXPECT_DOUBLE_EQ(root.number("ratio"), 0.600000023841858);
    EXPECT_DOUBLE_EQ(root.number("exp"), -1500);
    EXPECT_TRUE(root.flag("yes"));
    // The default is the opposite of the stored value, so a lookup that missed the key would
    // return true and fail here.
    EXPECT_FALSE(root.flag("no", true));
    ASSERT_NE(root.find("blob")->asData(), nullptr);
    // The base64 text is split over two indented lines, so this passes only if whitespace inside
    // the data element is ignored: SGVs gives "Hel" and bG8= gives "lo".
    EXPECT_EQ(std::string(root.find("blob")->asData()->begin(), root.find("blob")->asData()->end()), "Hello");
    EXPECT_EQ(root.find("when")->type(), PlistValue::Type::Date);
    // A date keeps its own type but is still readable as the text that was written.
    EXPECT_EQ(root.text("when"), "2023-05-01T12:30:00Z");
    const auto& list = root.find("list")->items();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].asInteger(), 1);
    EXPECT_TRUE(list[1].isArray() && list[1].items().empty());
    EXPECT_TRUE(list[2].isDict() && list[2].entries().empty());
    EXPECT_EQ(list[3].asString(), "");
    EXPECT_EQ(root.find("nested")->find("inner")->text("deep"), "x");
}

TEST(PropertyList, IntegerEdges) {
    // Integers are read exactly within 64 bits; one past either end is kept
    // as a real rather than wrapped or refused.
    struct Case {
        const char* text;
        PlistValue::Type type;
        std::int64_t integer; // when an integer
        double real;          // when a real
    };
    // Leading zeros must not switch to octal: 000123 is 123, where an octal reading would give 83.
    const Case cases[] = {
        {"9223372036854775807", PlistValue::Type::Integer, INT64_MAX, 0},
        {"-9223372036854775808", PlistValue::Type::Integer, INT64_MIN, 0},
        {"9223372036854775808", PlistValue::Type::Real, 0, 9223372036854775808.0},
        {"-9223372036854775809", PlistValue::Type::Real, 0, -9223372036854775809.0},
        {"+42", PlistValue::Type::Integer, 42, 0},
        {"-007", PlistValue::Type::Integer, -7, 0},
        {"000123", PlistValue::Type::Integer, 123, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PlistValue v = parseOk(wrap(std::string("<integer>") + c.text + "</integer>"));
        ASSERT_EQ(v.type(), c.type);
        // Only the field that belongs to the row's type is compared; the other holds an unused 0.
        // For reals, value_or(0) turns a missing number into 0, which is far from either expected
        // value and so fails.
        if (c.type == PlistValue::Type::Integer)
            EXPECT_EQ(v.asInteger(), c.integer);
        else
            EXPECT_DOUBLE_EQ(v.asNumber().value_or(0), c.real);
    }
}

TEST(PropertyList, ToleratesWhatExportersWrite) {
    // Each document must yield k = v, whatever surrounds it. In the internal subset case the
    // entity declaration has its own closing bracket, so the DOCTYPE does not end at the first
    // one. In the unknown elements case the key "odd" has to go together with its skipped value,
    // or the pairing of later keys and values would shift.
    const std::pair<const char*, std::string> cases[] = {
        {"BOM, CRLF, old DOCTYPE, banner comment",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST "
         "1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\r\n<!-- Created with an exporter -->\r\n"
         "<plist "
         "version=\"1.0\">\r\n<dict>\r\n\t<key>k</key>\r\n\t<string>v</string>\r\n</dict>\r\n</plist>\r\n"},
        {"no prologue", "<plist><dict><key>k</key><string>v</string></dict></plist>"},
        {"bare dict", "<dict><key>k</key><string>v</string></dict>"},
        {"comments between entries",
         wrap("<dict><!-- a --><key>k</key><!-- b --><string>v</string><!-- c --></dict>")},
        {"unknown elements skipped",
         wrap("<dict><key>odd</key><uid><x/>1</uid><key>k</key><string>v</string><meta a='1'/></dict>")},
        {"DOCTYPE with internal subset",
         "<!DOCTYPE plist [ <!ENTITY x \"y\"> ]><plist><dict><key>k</key><string>v</string></dict></plist>"},
        {"CDATA", wrap("<dict><key>k</key><string><![CDATA[v]]></string></dict>")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        PlistValue root = parseOk(text);
        EXPECT_EQ(root.text("k"), "v");
    }
}

TEST(PropertyList, StringsKeepTheirWhitespaceAndDuplicatesKeepTheLast) {
    auto result =
        PropertyList::parse(wrap("<dict><key> k </key><string>  two\r\nlines </string>"
                                 "<key>d</key><integer>1</integer><key>d</key><integer>2</integer></dict>"));
    ASSERT_TRUE(result.value) << result.error;
    // Spaces at both ends survive in keys and strings alike; only the CRLF changes, to a single
    // newline.
    EXPECT_EQ(result.value->text(" k "), "  two\nlines ");
    EXPECT_EQ(result.value->find("d")->asInteger(), 2);
    // A repeated key does not fail the parse: the later value wins and exactly one note records
    // it.
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_NE(result.notes[0].find("duplicate"), std::string::npos);
}

TEST(PlistValue, LenientAccessors) {
    PlistValue root = parseOk(wrap(R"(<dict>
  <key>maxParticles</key><real>100</real>
  <key>emitterType</key><real>0</real>
  <key>numText</key><string> 12.5 </string>
  <key>yesText</key><string>YES</string>
  <key>noText</key><string>no</string>
  <key>one</key><integer>1</integer>
  <key>word</key><string>abc</string>
  <key>FinishParticleSizeVariance</key><real>3</real>
  <key>nan</key><string>nan</string>
</dict>)"));
    EXPECT_EQ(root.find("maxParticles")->asInteger(), 100);
    // The default of 7 shows that a stored zero is returned as a value and not mistaken for a
    // missing one.
    EXPECT_EQ(root.number("emitterType", 7), 0);
    EXPECT_DOUBLE_EQ(root.number("numText"), 12.5);
    EXPECT_TRUE(root.flag("yesText"));
    EXPECT_FALSE(root.flag("noText", true));
    EXPECT_TRUE(root.flag("one"));
    EXPECT_EQ(root.number("word", -1), -1); // not a number: the default
    EXPECT_TRUE(root.flag("word", true));   // not a boolean: the default
    EXPECT_EQ(root.number("missing", 5), 5);
    EXPECT_EQ(root.number("nan", 5), 5);                     // non-finite: the default
    EXPECT_EQ(root.number("finishParticleSizeVariance"), 3); // case-insensitive fallback
    EXPECT_EQ(root.text("one", "d"), "d");                   // numbers are not strings
    // Asking a number for children is harmless: find gives null and entries gives an empty list.
    EXPECT_EQ(root.find("one")->find("x"), nullptr);
    EXPECT_TRUE(root.find("one")->entries().empty());
}

TEST(PropertyList, MalformedInputIsAnError) {
    // Covers faults in structure, in scalar text and around the root. The wrapped cases break only
    // the body, so the error must come from there and not from the prologue.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text only", "hello"},
        {"binary", std::string("bplist00\xd1\x01\x02", 11)},
        {"unclosed dict", wrap("<dict><key>k</key><string>v</string>")},
        {"unclosed string", "<plist><string>abc"},
        {"mismatched close", wrap("<dict><key>k</key><string>v</integer></dict>")},
        {"key without value", wrap("<dict><key>k</key></dict>")},
        {"value without key", wrap("<dict><string>v</string></dict>")},
        {"bad integer", wrap("<integer>12abc</integer>")},
        {"bad real", wrap("<real>1.2.3</real>")},
        {"bad base64", wrap("<data>SGVs!bG8=</data>")},
        {"text in true", wrap("<true>yes</true>")},
        {"empty plist", "<plist></plist>"},
        {"two roots", "<plist><string>a</string><string>b</string></plist>"},
        {"trailing garbage", wrap("<string>a</string>") + "junk"},
        {"unterminated comment", "<!-- <plist><string>a</string></plist>"},
        {"unterminated tag", "<plist><dict"},
        {"unknown root element", "<html></html>"},
    };
    for (const auto& [name, text] : cases) {
        auto result = PropertyList::parse(text);
        EXPECT_FALSE(result.value) << name;
        EXPECT_FALSE(result.error.empty()) << name;
    }
    EXPECT_NE(PropertyList::parse("bplist00").error.find("binary"), std::string::npos);
    // The closing dict tag is on the third line of the body, so 6 also counts the lines wrap puts
    // ahead of it. Changing the prologue in the fixture changes this number.
    EXPECT_NE(PropertyList::parse(wrap("<dict>\n<key>k</key>\n</dict>")).error.find("line 6"),
              std::string::npos);
}

TEST(PropertyList, LimitsStopHostileInput) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    // The arrays are never closed, so the message must name nesting: the default depth limit has
    // to stop the parser before it reaches the end of the text.
    auto result = PropertyList::parse("<plist>" + deep);
    EXPECT_FALSE(result.value);
    EXPECT_NE(result.error.find("nesting"), std::string::npos) << result.error;

    PropertyList::Limits limits;
    // An empty innermost array counts as a level, so three nested arrays just fit and a fourth is
    // refused.
    limits.maxDepth = 3;
    EXPECT_TRUE(PropertyList::parse("<array><array><array/></array></array>", limits).value);
    EXPECT_FALSE(PropertyList::parse("<array><array><array><array/></array></array></array>", limits).value);

    limits = {};
    // The string's content is only 8 characters, but the whole text is 25 bytes, and it is the
    // whole text that is measured.
    limits.maxInputBytes = 10;
    EXPECT_FALSE(PropertyList::parse("<string>01234567</string>", limits).value);
    // Entities a DOCTYPE declares are never expanded, however they nest.
    std::string laughs = "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity refers ten times to the one before it. With a at 10 characters and b at 100,
    // expanding j would give 10^10 characters.
    for (char c = 'b'; c <= 'j'; ++c) {
        laughs += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += std::string("&") + static_cast<char>(c - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><plist><array><string>&j;</string><string>&a;&amp;</string></array></plist>";
    result = PropertyList::parse(laughs);
    ASSERT_TRUE(result.value) << result.error;
    // A reference to a declared entity stays as literal text, while the predefined amp next to it
    // is still decoded.
    EXPECT_EQ(result.value->items().at(0).asString(), "&j;");
    EXPECT_EQ(result.value->items().at(1).asString(), "&a;&");

    limits = {};
    // The array counts as a value too: with two children the total is 3 and passes, with three it
    // is 4 and fails.
    limits.maxValues = 3;
    EXPECT_TRUE(PropertyList::parse("<array><true/><true/></array>", limits).value);
    EXPECT_FALSE(PropertyList::parse("<array><true/><true/><true/></array>", limits).value);
}

} // namespace
