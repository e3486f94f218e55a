#pragma once
// What the audio list's row buttons ask of the page.
#include <cstddef>
#include <string>

namespace tw::modules::audiovideo {

class IListItemClickListener {
 public:
  virtual ~IListItemClickListener() = default;
  // True when the row left the list.
  virtual bool OnRemoveItem(int row) = 0;
  // The row's new button state (1 start, 0 cancel, -1 rerun).
  virtual int OnConvertItem(std::size_t row, const std::wstring& key, int button) = 0;
};

}  // namespace tw::modules::audiovideo
