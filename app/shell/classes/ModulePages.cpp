/*
 * Fills the page factory with one creator per module number, and each creator builds that module's
 * compression page over the main dialog and part window it is handed. Five modules map straight to
 * their own page class. Modules 6, 7 and 8 share the one office page class and differ only in the
 * office type set on each new page before the factory receives it.
 */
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

using namespace tw::ui;

namespace tw::shell {

namespace {

// The office type is captured by value, so each registered creator keeps its own type after this
// helper returns. The page is built first and typed second, and only then handed back.
void RegisterOfficePage(int module, int officeType) {
  RegisterPageCreator(module, [officeType](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    auto page = std::make_unique<tw::modules::documents::COfficeCompressPart>(main, part);
    page->SetOfficeType(officeType);
    return page;
  });
}

}  // namespace

void RegisterModulePages() {
  // Each lambda returns the concrete page through a unique_ptr to ICompressPart, so the factory
  // owns the page from here on.
  RegisterPageCreator(tw::modules::imagegif::kImageModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::modules::imagegif::SPartMoudleImageController>(main, part);
  });
  RegisterPageCreator(tw::modules::audiovideo::kVideoModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::modules::audiovideo::CVVideoCompressPart>(main, part);
  });
  RegisterPageCreator(tw::modules::audiovideo::kAudioModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::modules::audiovideo::SPartModuleAudioController>(main, part);
  });
  RegisterPageCreator(tw::modules::documents::kPdfModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::modules::documents::CPDFCompressPart>(main, part);
  });
  RegisterPageCreator(tw::modules::imagegif::kGifModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::modules::imagegif::CGGifCompressPart>(main, part);
  });
  // These three registrations use the same class and are told apart only by module number and
  // office type.
  RegisterOfficePage(6, tw::modules::documents::kOfficePowerPoint);
  RegisterOfficePage(7, tw::modules::documents::kOfficeWord);
  RegisterOfficePage(8, tw::modules::documents::kOfficeExcel);
}

}  // namespace tw::shell
