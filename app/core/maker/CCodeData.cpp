/*
 * Serializes the event with its extra details nested under "ext_data".
 */
#include "app/core/maker/CCodeData.h"

namespace tw::core {

std::string CCodeData::ToString() const {
  CCodeData copy = *this;
  copy.children[L"ext_data"] = extData;
  return copy.CjJsonCpp::ToString();
}

}  // namespace tw::core
