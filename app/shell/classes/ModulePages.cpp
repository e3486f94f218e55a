#include "app/shell/classes/ModulePages.h"

#include "app/modules/audiovideo/audio/SPartModuleAudioController.h"
#include "app/modules/imagegif/gif/CGGifCompressPart.h"
#include "app/shell/mainwnd/SDlgMain.h"
#include "app/shell/pages/PageFactory.h"

void RegisterModulePages() {
  RegisterPageCreator(tw::shell::kAudioModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::SPartModuleAudioController>(main, part);
  });
  RegisterPageCreator(tw::shell::kGifModule, [](SDlgMain& main, tw::ui::SWindow* part) -> std::unique_ptr<ICompressPart> {
    return std::make_unique<tw::shell::CGGifCompressPart>(main, part);
  });
}
