// The entry points are declared twice, on each side of the run-time binding:
// by our ICU build (icu-build/qxicu/entry_points.h, over ICU's types) and by the
// binding (its slots, typed as the fallbacks of src/runtime_locale/uticu_fallbacks.h,
// over the binding's own declarations of ICU's types). The loader cannot see a
// mismatch, so this test reads the headers' text and compares the two lists:
// every name the binding binds is declared by the build with the same
// signature once each side's type aliases are expanded, and the build declares
// no entry point the binding does not bind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The source tree's root: this file lives in tests/icubuild/.
std::filesystem::path source_root() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The text of a file of the source tree without its comments and preprocessor lines.
std::string source_text(const std::string& relative) {
    std::ifstream file(source_root() / relative);
    EXPECT_TRUE(file) << relative;
    std::string text;
    for (std::string line; std::getline(file, line);) {
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] != '#')
            text += line + "\n";
    }
    static const std::regex COMMENT(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    return std::regex_replace(text, COMMENT, " ");
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}

// The words and '*' of a type; with drop_name, a parameter's name (if any) is dropped.
std::vector<std::string> type_tokens(const std::string& parameter, bool drop_name) {
    static const std::regex TOKEN(R"(\w+|\*|&)");
    std::vector<std::string> tokens;
    for (auto it = std::sregex_iterator(parameter.begin(), parameter.end(), TOKEN); it != std::sregex_iterator(); ++it)
        tokens.push_back(it->str());
    size_t words = 0;
    for (const std::string& token : tokens)
        if (token != "const" && token != "*" && token != "&") ++words;
    if (drop_name && words >= 2 && tokens.back() != "*" && tokens.back() != "&") tokens.pop_back();
    return tokens;
}

struct Signature {
    std::string result;
    std::vector<std::string> parameters;
};

// One side's declarations: plain type aliases, function-pointer aliases and
// functions. Names in kept are not expanded.
struct Declarations {
    std::map<std::string, std::string> aliases;
    std::map<std::string, Signature> pointer_aliases;
    std::map<std::string, Signature> functions;
    std::set<std::string> kept;

    // The type (a parameter's name dropped) with this side's aliases expanded,
    // as space-separated tokens.
    std::string expanded(const std::string& type, bool drop_name = true) const {
        std::string out;
        for (const std::string& token : type_tokens(type, drop_name)) {
            std::string spelled = token;
            if (kept.count(token) != 0) {
                spelled = token;
            } else if (auto alias = aliases.find(token); alias != aliases.end()) {
                spelled = expanded(alias->second, false);
            } else if (auto pointer = pointer_aliases.find(token); pointer != pointer_aliases.end()) {
                spelled = "function(" + expanded(pointer->second) + ")";
            }
            out += (out.empty() ? "" : " ") + spelled;
        }
        return out;
    }

    std::string expanded(const Signature& signature) const {
        std::string out = expanded(signature.result, false) + " <-";
        for (const std::string& parameter : signature.parameters)
            out += " [" + expanded(parameter) + "]";
        return out;
    }
};

// The parameters of a parameter list; "void" and "" give none.
std::vector<std::string> parameters_of(const std::string& list) {
    std::vector<std::string> parameters;
    std::stringstream stream(list);
    std::string parameter;
    while (std::getline(stream, parameter, ',')) {
        parameter = trimmed(parameter);
        if (!parameter.empty() && parameter != "void") parameters.push_back(parameter);
    }
    return parameters;
}

// Reads "typedef T name;", "typedef R (*name)(P);", "using name = T;" and
// "using name = R (*)(P);" anywhere in text.
void read_aliases(const std::string& text, Declarations& side) {
    static const std::regex POINTER_TYPEDEF(R"(typedef\s+([^;()]+?)\s*\(\s*\*\s*(\w+)\s*\)\s*\(([^)]*)\)\s*;)");
    static const std::regex PLAIN_TYPEDEF(R"(typedef\s+([^;()]+?)\s+(\w+)\s*;)");
    static const std::regex POINTER_USING(R"(using\s+(\w+)\s*=\s*([^;()]+?)\s*\(\s*\*\s*\)\s*\(([^)]*)\)\s*;)");
    static const std::regex PLAIN_USING(R"(using\s+(\w+)\s*=\s*([^;()]+?)\s*;)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), POINTER_TYPEDEF); it != std::sregex_iterator(); ++it)
        side.pointer_aliases[(*it)[2]] = {(*it)[1], parameters_of((*it)[3])};
    for (auto it = std::sregex_iterator(text.begin(), text.end(), PLAIN_TYPEDEF); it != std::sregex_iterator(); ++it)
        side.aliases[(*it)[2]] = (*it)[1];
    for (auto it = std::sregex_iterator(text.begin(), text.end(), POINTER_USING); it != std::sregex_iterator(); ++it)
        side.pointer_aliases[(*it)[1]] = {(*it)[2], parameters_of((*it)[3])};
    for (auto it = std::sregex_iterator(text.begin(), text.end(), PLAIN_USING); it != std::sregex_iterator(); ++it)
        side.aliases[(*it)[1]] = (*it)[2];
}

// Reads every function declaration "R name(P);" of text.
void read_functions(const std::string& text, Declarations& side) {
    static const std::regex FUNCTION(R"(\s*([\w\s*]+?)\b(\w+)\s*\(([^()]*)\)\s*)");
    std::stringstream statements(text);
    std::string statement;
    while (std::getline(statements, statement, ';')) {
        statement = statement.substr(statement.find_last_of("{}") + 1);
        std::smatch match;
        if (!std::regex_match(statement, match, FUNCTION)) continue;
        const std::string result = trimmed(match[1]);
        if (result.rfind("typedef", 0) == 0 || result.rfind("using", 0) == 0) continue;
        side.functions[match[2]] = {result, parameters_of(match[3])};
    }
}

// The type names side uses but does not declare itself.
std::set<std::string> undeclared_type_names(const Declarations& side) {
    std::set<std::string> words;
    auto add = [&](const Signature& signature) {
        for (const std::string& token : type_tokens(signature.result, false))
            words.insert(token);
        for (const std::string& parameter : signature.parameters)
            for (const std::string& token : type_tokens(parameter, true))
                words.insert(token);
    };
    for (const auto& [name, signature] : side.functions)
        add(signature);
    for (const auto& [name, signature] : side.pointer_aliases)
        add(signature);
    for (const auto& [name, type] : side.aliases)
        words.erase(name);
    for (const auto& [name, signature] : side.pointer_aliases)
        words.erase(name);
    return words;
}

// Our ICU build's side: its aliases, and the functions of its extern "C" block.
Declarations build_side() {
    const std::string text = source_text("icu-build/qxicu/entry_points.h");
    Declarations side;
    read_aliases(text, side);
    const size_t block = text.find("extern \"C\" {");
    EXPECT_NE(block, std::string::npos);
    read_functions(text.substr(block + 12), side);
    return side;
}

// The binding's side: its declarations of ICU's types and its fallbacks. A
// type name the build uses without declaring it (UBool, UChar32, UConverter...)
// is ICU's own, from ICU's headers: the binding's is compared by name.
Declarations binding_side() {
    Declarations side;
    read_aliases(source_text("src/runtime_locale/uticu_types.h"), side);
    read_functions(source_text("src/runtime_locale/uticu_fallbacks.h"), side);
    side.kept = undeclared_type_names(build_side());
    return side;
}

struct Binding {
    std::string name;      // the symbol looked up in the build
    std::string fallback;  // the function its slot holds without it, typed as the slot
};

// The binding's bind(slot, "name", fallback) calls.
std::vector<Binding> bindings() {
    const std::string text = source_text("src/runtime_locale/uticu.cpp");
    static const std::regex BIND(R"re(bind\(\s*\w+\s*,\s*"(\w+)"\s*,\s*(\w+)\s*\))re");
    std::vector<Binding> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), BIND); it != std::sregex_iterator(); ++it)
        found.push_back({(*it)[1], (*it)[2]});
    return found;
}

TEST(EntryPointDeclarations, EveryBoundNameIsDeclaredByTheBuildWithTheSlotsSignature) {
    const Declarations build = build_side();
    const Declarations binding = binding_side();
    const std::vector<Binding> bound = bindings();
    ASSERT_EQ(bound.size(), 33u);
    for (const Binding& entry : bound) {
        auto declared = build.functions.find(entry.name);
        auto fallback = binding.functions.find(entry.fallback);
        ASSERT_NE(declared, build.functions.end()) << entry.name << " is not declared by the build";
        ASSERT_NE(fallback, binding.functions.end()) << entry.fallback << " is not declared by the binding";
        EXPECT_EQ(build.expanded(declared->second), binding.expanded(fallback->second)) << entry.name;
    }
}

TEST(EntryPointDeclarations, TheBuildDeclaresNoEntryPointTheBindingDoesNotBind) {
    std::set<std::string> bound;
    for (const Binding& entry : bindings())
        bound.insert(entry.name);
    std::set<std::string> declared;
    for (const auto& [name, signature] : build_side().functions)
        declared.insert(name);
    EXPECT_EQ(declared, bound);
}

// The comparison expands aliases on each side, so the two sides' spellings of
// ICU's status word and code unit must come to the same integer types.
TEST(EntryPointDeclarations, BothSidesSpellTheStatusWordAndCodeUnitAlike) {
    const Declarations build = build_side();
    const Declarations binding = binding_side();
    EXPECT_EQ(build.expanded("ZORStatus*"), "int32_t *");
    EXPECT_EQ(binding.expanded("UErrorCode*"), "int32_t *");
    EXPECT_EQ(build.expanded("const ZORUnit*"), "const uint16_t *");
    EXPECT_EQ(binding.expanded("const UChar*"), "const uint16_t *");
}

}  // namespace
