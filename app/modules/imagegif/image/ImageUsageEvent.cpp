/*
 * Fills one click event for the main window with the run's output format, its compression mode and
 * that mode's own value, and sends it when usage reports are on. Keys belonging to the other modes
 * are still set, but empty, so every event carries the same fields.
 */
#include "app/modules/imagegif/image/ImageUsageEvent.h"

#include "app/core/maker/UsageEvents.h"
#include "app/core/text/SizeFormat.h"
#include "app/core/text/TextUtil.h"
#include "app/core/ui/UiBridge.h"
#include "app/modules/imagegif/CiCmpsParam.h"
#include "app/modules/imagegif/CiImgFormatTable.h"

using namespace tw::core;

namespace tw::modules::imagegif {

CCodeData BuildImageUsageEvent(const CiCmpsParam& s, const std::wstring& button) {
  CiImgFormatTable& table = CiImgFormatTable::GetInstance();
  CCodeData event;
  event.SetWindow(L"MainWnd");
  event.SetButton(button);
  event.SetType(L"click");
  event.SetExtData(L"function_module", L"picture");
  event.SetExtData(L"export_format", s.format.ext);
  event.SetExtData(L"compressmode", table.GetModeName(s.mode));
  std::wstring strength;
  // Mode 0 names the quality preset and mode 1 prints the percentage, so 80 becomes 80%; the other
  // modes leave strength empty.
  if (s.mode == 0) strength = table.GetQualityName(s.fast_quality);
  if (s.mode == 1) strength = FormatWString(L"%d%%", s.ratio_quality);
  event.SetExtData(L"compressivestrength", strength);
  event.SetExtData(L"expectedsize",
                   s.mode == 1 ? FormatWString(TrText(L"源尺寸的%d%%"), static_cast<int>(s.ratio_size * 100)) : L"");
  event.SetExtData(L"compresspixel",
                   s.mode == 2 ? FormatWString(L"压缩尺寸:%d * %d", s.pixel_width, s.pixel_height) : L"");
  event.SetExtData(L"compressfilesize",
                   s.mode == 3 ? FormatWString(L"压缩文件大小: %s", FormatFileSize(s.filesize)) : L"");
  event.SetExtData(L"aspectratio", L"");
  event.SetExtData(L"averagebitrate", L"");
  return event;
}

void ReportImageUsage(const CiCmpsParam& settings, const std::wstring& button) {
  if (!IsUsageReportOn()) return;
  SendUsageEvent(L"1", BuildImageUsageEvent(settings, button));
}

}  // namespace tw::modules::imagegif
