// Every text the program shows in its source language has an entry in the
// English pack: the texts of the shipped layouts and menus, and every text
// the program's code hands to the translator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/text/FailCause.h"
#include "tests/platform/ui/UiTestApp.h"

namespace {

namespace fs = std::filesystem;

bool HasSourceLanguageText(const std::wstring& text) {
  for (wchar_t c : text) {
    if (c >= 0x2E80 && c <= 0xFFEF) return true;
  }
  return false;
}

struct Found {
  std::string where;
  std::wstring text;
};

// The texts of a layout node and its children that a person reads.
void CollectLayoutTexts(const tw::ui::LayoutNode& node, std::vector<Found>& out) {
  const std::string where = tw::ui::Narrow(node.Where());
  if (!node.text.empty()) out.push_back({where, node.text});
  for (const auto& attr : node.attrs) {
    for (const wchar_t* shown : {L"text", L"title", L"tip", L"cueText"}) {
      if (tw::ui::IEquals(attr.name, shown)) out.push_back({where, attr.value});
    }
  }
  for (const auto& child : node.children) CollectLayoutTexts(child, out);
}

// The C++ source reduced to what matters here: names, parentheses and the
// contents of string literals (comments and character literals dropped).
struct Token {
  enum Kind { Name, Open, Close, Literal, Other } kind;
  std::string text;
  int line;
};

std::vector<Token> Tokenize(const std::string& src) {
  std::vector<Token> out;
  int line = 1;
  for (std::size_t i = 0; i < src.size();) {
    const char c = src[i];
    if (c == '\n') ++line;
    if (src.compare(i, 2, "//") == 0) {
      while (i < src.size() && src[i] != '\n') ++i;
    } else if (src.compare(i, 2, "/*") == 0) {
      const std::size_t end = src.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? src.size() : end + 2;
      for (; i < stop; ++i) line += src[i] == '\n';
    } else if (c == '"' || c == '\'') {
      std::string value;
      for (++i; i < src.size() && src[i] != c; ++i) {
        if (src[i] == '\\' && i + 1 < src.size()) {
          const char e = src[++i];
          value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          value += src[i];
        }
      }
      ++i;
      if (c == '"') out.push_back({Token::Literal, value, line});
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_')) ++j;
      std::string name = src.substr(i, j - i);
      i = j;
      // An encoding prefix belongs to the literal that follows it.
      if (i < src.size() && (src[i] == '"' || src[i] == '\'') && (name == "L" || name == "u8" || name == "u" || name == "U"))
        continue;
      out.push_back({Token::Name, name, line});
    } else {
      out.push_back({c == '(' ? Token::Open : c == ')' ? Token::Close : Token::Other, std::string(1, c), line});
      ++i;
    }
  }
  return out;
}

// Literals inside the argument list of a call to one of the translator's
// entry points.
void CollectTranslatedLiterals(const fs::path& file, std::vector<Found>& out) {
  static const std::set<std::string> kTranslators = {"TrText", "TrCurrent", "Tr", "TrFormat", "translate", "tr"};
  std::ifstream in(file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::vector<Token> tokens = Tokenize(buffer.str());
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i].kind != Token::Name || !kTranslators.count(tokens[i].text) || tokens[i + 1].kind != Token::Open)
      continue;
    int depth = 0;
    for (std::size_t j = i + 1; j < tokens.size(); ++j) {
      if (tokens[j].kind == Token::Open) ++depth;
      if (tokens[j].kind == Token::Close && --depth == 0) break;
      if (tokens[j].kind == Token::Literal) {
        out.push_back({file.lexically_relative(twtest::SourceDir()).string() + ":" + std::to_string(tokens[j].line),
                       tw::ui::Widen(tokens[j].text)});
      }
    }
  }
}

std::string Untranslated(tw::ui::UiApp& app, const std::vector<Found>& texts) {
  std::string out;
  for (const auto& f : texts) {
    if (HasSourceLanguageText(f.text) && app.Tr(f.text) == f.text) out += f.where + ": " + tw::ui::Narrow(f.text) + "\n";
  }
  return out;
}

TEST(EnglishPack, EveryLayoutTextHasAnEntry) {
  auto app = tw::ui::test::MakeApp();
  std::vector<Found> texts;
  for (const wchar_t* type : {L"LAYOUT", L"LAYOUTGLOBAL", L"SMENUEX"}) {
    for (const auto& name : app->Resources().Names(type)) {
      auto node = app->LoadLayout(std::wstring(type) + L":" + name);
      ASSERT_TRUE(node) << tw::ui::Narrow(name);
      CollectLayoutTexts(*node, texts);
    }
  }
  EXPECT_GT(texts.size(), 50u);
  EXPECT_EQ(Untranslated(*app, texts), "");
}

TEST(EnglishPack, EveryTextTheCodeTranslatesHasAnEntry) {
  auto app = tw::ui::test::MakeApp();
  std::vector<Found> texts;
  for (const char* folder : {"app", "platform", "shellext"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(twtest::SourceDir()) / folder)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) CollectTranslatedLiterals(entry.path(), texts);
    }
  }
  EXPECT_GT(texts.size(), 100u);
  EXPECT_EQ(Untranslated(*app, texts), "");
}

// The causes a failed row names reach the translator as values, not as
// literals the scan above sees.
TEST(EnglishPack, EveryFailureCauseHasAnEntry) {
  using tw::core::FailCause;
  auto app = tw::ui::test::MakeApp();
  std::vector<Found> texts;
  for (int c = static_cast<int>(FailCause::None) + 1; c <= static_cast<int>(FailCause::Failed); ++c) {
    const std::wstring source = tw::core::FailCauseSource(static_cast<FailCause>(c));
    EXPECT_FALSE(source.empty()) << c;
    texts.push_back({"cause " + std::to_string(c), source});
  }
  EXPECT_EQ(Untranslated(*app, texts), "");
}

// The scan itself: literals in a translated call are found across lines and
// in both arms of a choice; comments and other calls are not.
TEST(EnglishPack, ScanFindsTranslatedLiteralsOnly) {
  tw::ui::test::TempDir dir;
  const fs::path file = fs::path(dir.Path()) / "a.cpp";
  std::ofstream(file) << "// TrText(L\"注释\")\n"
                         "auto a = TrText(flag ? L\"甲\"\n : L\"乙\");\n"
                         "auto b = Other(L\"丙\"); auto c = NotTr(L\"丁\");\n"
                         "auto d = FormatWide(TrText(L\"戊 \\\"%s\\\"\"), x);\n";
  std::vector<Found> texts;
  CollectTranslatedLiterals(file, texts);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, L"甲");
  EXPECT_EQ(texts[1].text, L"乙");
  EXPECT_EQ(texts[1].where.substr(texts[1].where.size() - 2), ":3");
  EXPECT_EQ(texts[2].text, L"戊 \"%s\"");
}

}  // namespace
