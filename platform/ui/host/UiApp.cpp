/*
 * Holds the process-wide UI state: resources, image and icon caches, colours, skins, a style stack
 * over the global styles, translations, and the window-system and file-picker backends. Each
 * constructed UiApp becomes the current one and remembers the previous one, so nested instances
 * hand back in reverse order. Parse errors in layouts are logged and kept in an error list, and
 * the caller only gets an empty result. One mutex guards the caches and the style stack.
 */
#include "platform/ui/host/UiApp.h"

#include <algorithm>

#include "platform/base/DebugOutput.h"
#include "platform/ui/offscreen/OffscreenWindowSystem.h"

namespace tw::ui {
namespace {
UiApp* gCurrent = nullptr;
}

// Starts on the offscreen window system until SetWindowSystem replaces it.
UiApp::UiApp() : windowSystem_(std::make_shared<OffscreenWindowSystem>()) {
  RegisterToolkitClasses(factory_);
  previous_ = gCurrent;
  gCurrent = this;
}

UiApp::~UiApp() {
  // Restores the previous app only while this one is still current, so an out-of-order destruction
  // leaves the current pointer alone.
  if (gCurrent == this) gCurrent = previous_;
}

UiApp* UiApp::Current() { return gCurrent; }

std::optional<LayoutNode> UiApp::LoadLayout(std::wstring_view typedName, std::wstring_view defaultType) {
  auto [type, name] = ResourceStore::SplitTypedName(typedName, defaultType);
  auto bytes = resources_.Read(type, name);
  if (!bytes) return std::nullopt;
  // The "type:name" label lets a parse error name its source.
  auto result = ParseLayout(*bytes, type + L":" + name);
  if (auto* err = std::get_if<LayoutError>(&result)) {
    ReportError(*err);
    return std::nullopt;
  }
  return std::get<LayoutNode>(std::move(result));
}

ImagePtr UiApp::LoadImage(std::wstring_view typedName) {
  auto [type, name] = ResourceStore::SplitTypedName(typedName, L"IMG");
  // The lowercased key makes "IMG:Logo" and "img:logo" share one cache entry.
  std::wstring key = ToLowerAscii(type + L":" + name);
  {
    std::lock_guard lock(mutex_);
    if (auto it = images_.find(key); it != images_.end()) return it->second;
  }
  // The lock is not held while reading and decoding, so concurrent misses on one key may each
  // decode; failed decodes are never cached and are retried on the next call.
  auto bytes = resources_.Read(type, name);
  if (!bytes) return nullptr;
  ImagePtr image = Image::Decode(*bytes);
  std::lock_guard lock(mutex_);
  if (image) images_.emplace(key, image);
  return image;
}

ImagePtr UiApp::LoadIcon(std::wstring_view name, int size) {
  // Icons are cached per name and size, so ("folder", 16) and ("folder", 32) are separate entries.
  auto key = std::make_pair(ToLowerAscii(name), size);
  {
    std::lock_guard lock(mutex_);
    if (auto it = icons_.find(key); it != icons_.end()) return it->second;
  }
  auto bytes = resources_.ReadIcon(name, size);
  if (!bytes) return nullptr;
  ImagePtr image = Image::Decode(*bytes);
  std::lock_guard lock(mutex_);
  if (image) icons_.emplace(key, image);
  return image;
}

SkinLoadContext UiApp::SkinContext() {
  // The loader captures this, so the context must not outlive the app.
  return {&colors_, [this](std::wstring_view n) { return LoadImage(n); }};
}

void UiApp::LoadGlobalTables() {
  // Colours first: skins and styles may name them.
  if (auto node = LoadLayout(L"UIDEFGLOBAL:global_color")) {
    // Accepts either a document with a "color" child or a document that is itself "color"; the
    // other tables below follow the same rule.
    if (auto* c = node->Child(L"color")) colors_.Load(*c);
    else if (IEquals(node->tag, L"color")) colors_.Load(*node);
  }
  if (auto node = LoadLayout(L"UIDEFGLOBAL:global_skin")) {
    const LayoutNode* s = IEquals(node->tag, L"skin") ? &*node : node->Child(L"skin");
    if (s) skins_.Load(*s, factory_, SkinContext(), &errors_);
  }
  if (auto node = LoadLayout(L"UIDEFGLOBAL:global_style")) {
    const LayoutNode* s = IEquals(node->tag, L"style") ? &*node : node->Child(L"style");
    if (s) globalStyles_->Load(*s);
  }
  if (auto node = LoadLayout(L"UIDEFGLOBAL:global_theme_style")) {
    const LayoutNode* s = IEquals(node->tag, L"themeStyle") ? &*node : node->Child(L"themeStyle");
    if (s) globalThemeStyle_ = *s;
  }
}

void UiApp::PushStylePool(StylePoolPtr pool) {
  std::lock_guard lock(mutex_);
  if (pool) styleStack_.push_back(std::move(pool));
}

void UiApp::RemoveStylePool(const StylePoolPtr& pool) {
  std::lock_guard lock(mutex_);
  auto it = std::find(styleStack_.rbegin(), styleStack_.rend(), pool);
  // Searching from the top removes the most recently pushed copy of a pool pushed twice;
  // std::next(it).base() is the forward iterator to that same element.
  if (it != styleStack_.rend()) styleStack_.erase(std::next(it).base());
}

std::optional<std::vector<LayoutAttr>> UiApp::FindStyle(std::wstring_view className) const {
  std::lock_guard lock(mutex_);
  // The newest pool that defines the class wins; the global styles are used only when no pool
  // does.
  for (auto it = styleStack_.rbegin(); it != styleStack_.rend(); ++it) {
    if (auto s = (*it)->Find(className)) return s;
  }
  return globalStyles_->Find(className);
}

FontSpec UiApp::DefaultFont() const {
  std::wstring over = translator_.FontOverride(L"default");
  if (!over.empty()) {
    // An override that does not parse falls back to the plain default font.
    if (auto f = FontSpec::Parse(over, defaultFont_)) return *f;
  }
  return defaultFont_;
}

bool UiApp::InstallLanguagePack(std::wstring_view type, std::wstring_view name, bool makeCurrent) {
  auto node = LoadLayout(std::wstring(type) + L":" + std::wstring(name));
  if (!node) return false;
  auto pack = std::make_shared<LanguagePack>();
  // A pack that fails to load is not installed, and the current language stays unchanged.
  if (!pack->Load(*node)) return false;
  if (makeCurrent) translator_.SetCurrentLanguage(pack->Name());
  translator_.Install(std::move(pack));
  return true;
}

void UiApp::SetWindowSystem(std::shared_ptr<IWindowSystem> system) {
  if (system) windowSystem_ = std::move(system);
}

void UiApp::SetFilePicker(std::shared_ptr<IFilePicker> picker) {
  if (picker) filePicker_ = std::move(picker);
}

void UiApp::ReportError(LayoutError error) {
  tw::OutputDebugText(error.Text());
  errors_.push_back(std::move(error));
}

bool LoadLanguagePacks(UiApp& app, std::wstring_view name1, std::wstring_view type1, std::wstring_view name2,
                       std::wstring_view type2) {
  // Both installs run even when the first fails; only the first becomes current, and the result is
  // true only when both succeed.
  bool first = app.InstallLanguagePack(type1, name1, true);
  bool second = app.InstallLanguagePack(type2, name2, false);
  return first && second;
}

}  // namespace tw::ui
