#include "app/shell/classes/ModulePages.h"

#include "app/modules/audiovideo/video/CVVideoCompressPart.h"
#include "app/modules/documents/pdf/CPDFCompressPart.h"
#include "app/modules/imagegif/gif/CGGifCompressPart.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/pages/PageFactory.h"

void RegisterModulePages() {
  RegisterPageCreator(tw::shell::kVideoModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CVVideoCompressPart>(main, part);
  });
  RegisterPageCreator(tw::shell::kGifModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CGGifCompressPart>(main, part);
  });
  RegisterPageCreator(tw::shell::kPdfModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CPDFCompressPart>(main, part);
  });
}
