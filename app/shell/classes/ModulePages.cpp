#include "app/shell/classes/ModulePages.h"

#include "app/modules/audiovideo/audio/page/SPartModuleAudioController.h"
#include "app/modules/audiovideo/video/CVVideoCompressPart.h"
#include "app/modules/documents/office/COfficeCompressPart.h"
#include "app/modules/documents/pdf/CPDFCompressPart.h"
#include "app/modules/documents/settings/COfficeOutParam.h"
#include "app/modules/imagegif/gif/CGGifCompressPart.h"
#include "app/modules/imagegif/image/SPartMoudleImageController.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/pages/PageFactory.h"

namespace {

void RegisterOfficePage(int module, int officeType) {
  RegisterPageCreator(module, [officeType](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    auto page = std::make_unique<tw::shell::COfficeCompressPart>(main, part);
    page->SetOfficeType(officeType);
    return page;
  });
}

}  // namespace

void RegisterModulePages() {
  RegisterPageCreator(tw::shell::kImageModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::SPartMoudleImageController>(main, part);
  });
  RegisterPageCreator(tw::shell::kVideoModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CVVideoCompressPart>(main, part);
  });
  RegisterPageCreator(tw::shell::kAudioModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::SPartModuleAudioController>(main, part);
  });
  RegisterPageCreator(tw::shell::kPdfModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CPDFCompressPart>(main, part);
  });
  RegisterPageCreator(tw::shell::kGifModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CGGifCompressPart>(main, part);
  });
  RegisterOfficePage(6, tw::shell::kOfficePowerPoint);
  RegisterOfficePage(7, tw::shell::kOfficeWord);
  RegisterOfficePage(8, tw::shell::kOfficeExcel);
}
