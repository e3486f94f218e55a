#pragma once
// Tars of one pax-described file, their headers made by hand: the records
// go into an extended header ('x') before the file's own header.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tw::testing {

inline std::string TarOctal(std::uint64_t value, std::size_t width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
  return std::string(buffer) + '\0';
}

inline std::string TarHeader(const std::string& name, char type, std::size_t size) {
  std::string h(512, '\0');
  h.replace(0, name.size(), name);
  h.replace(100, 8, TarOctal(0644, 8));
  h.replace(108, 8, TarOctal(0, 8));
  h.replace(116, 8, TarOctal(0, 8));
  h.replace(124, 12, TarOctal(size, 12));
  h.replace(136, 12, TarOctal(0, 12));
  h[156] = type;
  h.replace(257, 8, std::string("ustar\0" "00", 8));
  h.replace(148, 8, "        ");
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  h.replace(148, 8, TarOctal(sum, 7) + ' ');
  return h;
}

inline std::string TarPadded(std::string data) { return data.append((512 - data.size() % 512) % 512, '\0'); }

inline std::string PaxTar(const std::vector<std::string>& records, const std::string& name, const std::string& data) {
  std::string pax;
  for (const std::string& record : records) {
    // "<length> key=value\n", the length counting itself.
    std::size_t length = record.size() + 3;
    while (std::to_string(length).size() + record.size() + 2 != length) ++length;
    pax += std::to_string(length) + " " + record + "\n";
  }
  return TarHeader("PaxHeaders/x", 'x', pax.size()) + TarPadded(pax) + TarHeader(name, '0', data.size()) +
         TarPadded(data) + std::string(1024, '\0');
}

// 1.0's map leads the data: decimal lines padded to 512 bytes.
inline std::string MapInData(const std::string& lines, const std::string& data) { return TarPadded(lines) + data; }

}  // namespace tw::testing
