#pragma once
// The toolkit application: resources, object factories, the global skin,
// style and colour tables, the style-pool stack, the translator, the element
// name table and the picture cache. One instance lives on the UI thread for
// the program's run; elements reach it through UiApp::Current().
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/paint/ColorTable.h"
#include "platform/ui/paint/FontSpec.h"
#include "platform/ui/host/IFilePicker.h"
#include "platform/ui/host/IWindowSystem.h"
#include "platform/ui/layout/LayoutParser.h"
#include "platform/ui/layout/NamedIdTable.h"
#include "platform/ui/layout/ObjectFactory.h"
#include "platform/ui/layout/ResourceStore.h"
#include "platform/ui/skins/SkinPool.h"
#include "platform/ui/skins/StylePool.h"
#include "platform/ui/text/Translator.h"

namespace tw::ui {

class UiApp {
 public:
  // Registers the toolkit's own classes; becomes Current() until destroyed.
  UiApp();
  ~UiApp();
  UiApp(const UiApp&) = delete;
  UiApp& operator=(const UiApp&) = delete;

  static UiApp* Current();

  ResourceStore& Resources() { return resources_; }
  ObjectFactory& Factory() { return factory_; }
  SkinPool& Skins() { return skins_; }
  ColorTable& Colors() { return colors_; }
  Translator& GetTranslator() { return translator_; }
  NamedIdTable& NameTable() { return names_; }
  StylePool& GlobalStyles() { return *globalStyles_; }

  // A layout resource parsed ("TYPE:name"; a name alone is of `defaultType`).
  std::optional<LayoutNode> LoadLayout(std::wstring_view typedName, std::wstring_view defaultType = L"LAYOUT");
  // A picture by "TYPE:name" (type IMG when none), cached.
  ImagePtr LoadImage(std::wstring_view typedName);
  // An icon by name and pixel size, cached.
  ImagePtr LoadIcon(std::wstring_view name, int size);

  // The four global tables: "UIDEFGLOBAL:global_skin" ("skin" child),
  // "global_style" ("style"), "global_color" ("color"), "global_theme_style"
  // ("themeStyle"). A missing resource leaves its table as it was.
  void LoadGlobalTables();
  // The "themeStyle" node of the global tables, when loaded.
  const LayoutNode* GlobalThemeStyle() const { return globalThemeStyle_ ? &*globalThemeStyle_ : nullptr; }

  // Style pools stack over the global one; classes resolve from the top.
  void PushStylePool(StylePoolPtr pool);
  void RemoveStylePool(const StylePoolPtr& pool);
  std::optional<std::vector<LayoutAttr>> FindStyle(std::wstring_view className) const;

  SkinPtr GetSkin(std::wstring_view name, int scale) const { return skins_.Get(name, scale); }
  SkinLoadContext SkinContext();

  std::wstring Tr(const std::wstring& text, const std::wstring& context = L"text") const {
    return translator_.Tr(text, context);
  }
  // The default font, with a language pack's "default" font applied.
  FontSpec DefaultFont() const;
  void SetDefaultFont(FontSpec font) { defaultFont_ = std::move(font); }

  // Installs a language pack from the resource; `makeCurrent` makes its
  // language the current one. False when the resource is missing or no pack.
  bool InstallLanguagePack(std::wstring_view type, std::wstring_view name, bool makeCurrent);

  // The windowing system of new windows (the offscreen one until set).
  IWindowSystem& WindowSystem() { return *windowSystem_; }
  void SetWindowSystem(std::shared_ptr<IWindowSystem> system);
  // The file and folder chooser (scripted answers until set).
  IFilePicker& FilePicker() { return *filePicker_; }
  void SetFilePicker(std::shared_ptr<IFilePicker> picker);
  // Class name of host windows on the message layer.
  const std::wstring& HostClassName() const { return hostClassName_; }
  void SetHostClassName(std::wstring name) { hostClassName_ = std::move(name); }

  // Problems met while loading layouts and tables (file and line each).
  void ReportError(LayoutError error);
  const std::vector<LayoutError>& Errors() const { return errors_; }
  void ClearErrors() { errors_.clear(); }

 private:
  ResourceStore resources_;
  ObjectFactory factory_;
  SkinPool skins_;
  ColorTable colors_;
  Translator translator_;
  NamedIdTable names_;
  StylePoolPtr globalStyles_ = std::make_shared<StylePool>();
  // One dialog may be built on a worker thread: the stack and the caches
  // below are shared, so they take this lock.
  mutable std::mutex mutex_;
  std::vector<StylePoolPtr> styleStack_;  // guarded by mutex_
  std::optional<LayoutNode> globalThemeStyle_;
  std::map<std::wstring, ImagePtr> images_;                 // guarded by mutex_
  std::map<std::pair<std::wstring, int>, ImagePtr> icons_;  // guarded by mutex_
  FontSpec defaultFont_;
  std::vector<LayoutError> errors_;
  std::shared_ptr<IWindowSystem> windowSystem_;
  std::wstring hostClassName_ = L"TwHostWnd";
  std::shared_ptr<IFilePicker> filePicker_ = std::make_shared<ScriptedFilePicker>();
  UiApp* previous_ = nullptr;
};

// Installs the two packs: the first (name1, type1) also sets the current
// language; then the second. True when both were found.
bool LoadLanguagePacks(UiApp& app, std::wstring_view name1, std::wstring_view type1, std::wstring_view name2,
                       std::wstring_view type2);

// `text` in the current program's language; as given when no program runs.
inline std::wstring TrCurrent(const std::wstring& text) {
  const UiApp* app = UiApp::Current();
  return app ? app->Tr(text) : text;
}

}  // namespace tw::ui
