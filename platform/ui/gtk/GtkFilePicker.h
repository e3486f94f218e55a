#pragma once
// The file picker as a GTK file chooser dialog, run modally over the
// owner's window (its nested loop serves the message layer too), always on
// the GTK thread: a worker that picks waits for it there.
#include "platform/ui/host/IFilePicker.h"

typedef struct _GtkWidget GtkWidget;

namespace tw::ui {

class GtkFilePicker : public IFilePicker {
 public:
  std::optional<std::vector<std::string>> Pick(const PickRequest& request) override;
  void Close() override;

 private:
  std::optional<std::vector<std::string>> PickHere(const PickRequest& request);

  GtkWidget* open_ = nullptr;
  bool closed_ = false;
};

}  // namespace tw::ui
