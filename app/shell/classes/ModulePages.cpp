#include "app/shell/classes/ModulePages.h"

#include "app/modules/imagegif/gif/CGGifCompressPart.h"
#include "app/modules/imagegif/image/CiBllMain.h"
#include "app/modules/imagegif/image/SPartMoudleImageController.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/mainwnd/SPartBottomOvs.h"
#include "app/shell/pages/PageFactory.h"

void RegisterModulePages() {
  RegisterPageCreator(tw::shell::kImageModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    auto page = std::make_unique<tw::shell::SPartMoudleImageController>(main, part);
    page->Bll().SetUrlOpener([](const std::wstring& url) { OpenWebPage(url); });
    return page;
  });
  RegisterPageCreator(tw::shell::kGifModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CGGifCompressPart>(main, part);
  });
}
