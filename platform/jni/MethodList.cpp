// salon_jni_methods: prints the JNI method table (bridge/JavaMethods.h) for
// the class paths of this build.
//
//   salon_jni_methods --symbols    the symbols libsalon_jni.so must export,
//                                  one a line, sorted
//   salon_jni_methods --markdown   the Java side of the contract, as the
//                                  tables of docs/android.md
#include "bridge/JavaMethods.h"
#include "salon/BuildSettings.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using salon::java::JavaClass;
using salon::java::JavaMethod;

// With no default case here or in role(), a compiler that checks enum switches can report a
// missing enumerator. A value that matches no case gets an empty view.
std::string_view classPath(JavaClass owner) {
    switch (owner) {
    case JavaClass::HostActivity:
        return salon::build::kHostActivityClass;
    case JavaClass::HostRenderer:
        return salon::build::kHostRendererClass;
    case JavaClass::AdsBridge:
        return salon::build::kAdsBridgeClass;
    case JavaClass::AdsRewarded:
        return salon::build::kAdsRewardedClass;
    case JavaClass::Analytics:
        return salon::build::kAnalyticsClass;
    }
    return {};
}

std::string_view role(JavaClass owner) {
    switch (owner) {
    case JavaClass::HostActivity:
        return "the host activity";
    case JavaClass::HostRenderer:
        return "the host's GL view renderer";
    case JavaClass::AdsBridge:
        return "the ad SDK's bridge class";
    case JavaClass::AdsRewarded:
        return "the ad SDK's rewarded-ad class";
    case JavaClass::Analytics:
        return "the host's analytics class";
    }
    return {};
}

// The JVM's short name of a native: Java_<class>_<method>, with '_' written
// "_1" and '/' written '_' (the class paths are checked at configure time to
// hold nothing else that needs escaping).
std::string mangle(std::string_view text) {
    // A literal '_' must become "_1" because a bare '_' already stands for '/': "org/my_app/Main"
    // gives "org_my_1app_Main".
    std::string out;
    for (char c : text) {
        if (c == '_')
            out += "_1";
        else if (c == '/')
            out += '_';
        else if (c == '$')
            out += "_00024";
        else
            out += c;
    }
    return out;
}

int printSymbols() {
    std::vector<std::string> symbols{"JNI_OnLoad"};
    // Class and method are mangled separately, so the '_' between them stays a bare separator:
    // class "org/example/App" with method "a_b" gives "Java_org_example_App_a_1b".
    for (const JavaMethod& m : salon::java::kNativeMethods)
        symbols.push_back("Java_" + mangle(classPath(m.owner)) + "_" + mangle(m.name));
    // Byte order, whatever the order of the table: JNI_OnLoad comes before the Java_ names because
    // 'N' sorts before 'a'.
    std::sort(symbols.begin(), symbols.end());
    for (const std::string& s : symbols)
        std::cout << s << '\n';
    return 0;
}

template <std::size_t N> void printTable(const std::array<JavaMethod, N>& methods, JavaClass owner) {
    // Looks for a match first, so that a class without methods in this table gets no heading and
    // no empty table.
    bool any = false;
    for (const JavaMethod& m : methods)
        any = any || m.owner == owner;
    if (!any) return;
    std::cout << "\n`" << classPath(owner) << "` (" << role(owner) << "):\n\n";
    std::cout << "| method | JNI signature | Java declaration |\n|---|---|---|\n";
    // Rows keep the order of the method table. The text goes in unescaped, so a '|' in it would
    // split the cell.
    for (const JavaMethod& m : methods)
        if (m.owner == owner)
            std::cout << "| `" << m.name << "` | `" << m.signature << "` | `" << m.declaration << "` |\n";
}

int printMarkdown() {
    // The order of the sections in both halves. A JavaClass left out here would be missing from
    // the Markdown without any message, while printSymbols() would still list its natives.
    constexpr JavaClass kOrder[] = {JavaClass::HostActivity, JavaClass::HostRenderer, JavaClass::AdsBridge,
                                    JavaClass::AdsRewarded, JavaClass::Analytics};
    std::cout << "### Static methods the library calls\n";
    for (JavaClass owner : kOrder)
        printTable(salon::java::kCalledMethods, owner);
    std::cout << "\n### Native methods the library exports\n";
    for (JavaClass owner : kOrder)
        printTable(salon::java::kNativeMethods, owner);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Any argument count but one leaves the mode empty, which matches neither option and ends in
    // the usage text on stderr with status 2.
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (mode == "--symbols") return printSymbols();
    if (mode == "--markdown") return printMarkdown();
    std::fprintf(stderr, "usage: salon_jni_methods --symbols | --markdown\n");
    return 2;
}
