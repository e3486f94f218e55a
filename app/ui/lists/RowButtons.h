#pragma once
// What the list adapters' rows share: the row of a clicked element, the
// header's count, the row buttons' subscription and the remove question.
#include <functional>
#include <set>
#include <string>

namespace tw::ui {
class SWindow;
}

namespace tw::ui {

// Row of the item panel that holds the element; -1 outside a list.
int RowOfElement(ui::SWindow* element);

// First header column: "   文件名称" or "   文件名称（%d）", translated.
std::wstring ListHeaderText(int rows);

// Subscribes `handler` (with the clicked row) to the command event of the
// panel's element `name`, once per element: panels are reused for other
// rows as the view scrolls. `subscribed` keeps the element handles.
void SubscribeRowButton(ui::SWindow* panel, const wchar_t* name, std::set<int>& subscribed,
                        std::function<void(int row)> handler);

// The remove button's questions: a busy row gets the tip that a conversion
// is running (false); an idle one asks whether to remove it (true on OK).
bool ConfirmRowRemoval(bool idle);

}  // namespace tw::ui
