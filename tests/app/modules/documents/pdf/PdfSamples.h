#pragma once
// PDF files made here with Ghostscript from PostScript, and a look at a PDF
// through Ghostscript: its page count, or -1 when it does not open.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace twtest {

// Three pages of text.
inline const char* kTextPs =
    "/Helvetica findfont 18 scalefont setfont\n"
    "1 1 3 { 72 720 moveto 0 1 30 { pop (The quick brown fox jumps over the lazy dog.) show 72 currentpoint exch pop"
    " 20 sub moveto } for pop showpage } for\n";

// Two pages with a noisy picture each at 107 dpi: every strength makes them smaller.
inline const char* kPicturePs =
    "/W 800 def /H 800 def /row W 3 mul string def\n"
    "1 1 2 { pop gsave 36 36 translate 540 540 scale\n"
    "  W H 8 [W 0 0 H neg 0 H] { 0 1 W 3 mul 1 sub { row exch rand -12 bitshift 255 and put } for row }\n"
    "  false 3 colorimage grestore showpage } for\n";

// Forty pages with a line and a small picture each.
inline const char* kManyPagesPs =
    "/Helvetica findfont 14 scalefont setfont /row 96 string def\n"
    "1 1 40 { 72 720 moveto (Page ) show 3 string cvs show\n"
    "  gsave 72 400 translate 200 200 scale 32 32 8 [32 0 0 -32 0 32]\n"
    "  { 0 1 95 { row exch rand -16 bitshift 255 and put } for row } false 3 colorimage grestore showpage } for\n";

// Eight pages with one huge picture each: small on disk, slow to rewrite.
inline const char* kHugePs =
    "/W 6000 def /H 6000 def /row W 3 mul string def\n"
    "0 1 W 3 mul 1 sub { row exch dup 7 mul 255 and put } for\n"
    "1 1 8 { pop gsave 36 36 translate 540 540 scale\n"
    "  W H 8 [W 0 0 H neg 0 H] { row } false 3 colorimage grestore showpage } for\n";

// A hand-written one-page PDF with a single filled square: nothing left to
// gain, so a rewrite only adds to it.
inline std::string TinyPdf() {
  const std::string content = "0 0 1 rg 10 10 50 50 re f\n";
  std::string pdf = "%PDF-1.4\n";
  std::string offsets[4];
  auto obj = [&](int n, const std::string& body) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010zu", pdf.size());
    offsets[n - 1] = buf;
    pdf += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };
  obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  obj(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
  const size_t xref = pdf.size();
  pdf += "xref\n0 5\n0000000000 65535 f \n";
  for (const auto& o : offsets) pdf += o + " 00000 n \n";
  pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A hand-written PDF whose page tree comes first and whose pages follow it,
// one after another, each with its drawing and a noisy picture; with
// annotations, each page also has a drawn square whose appearance comes
// after all pages. offsets[n] is where object n begins; the last is where
// the table begins. Extras go into the trailer and into every page's
// resources (a reference to an object the file lacks, say).
struct PagedPdf {
  std::string bytes;
  std::vector<std::size_t> offsets;
};
struct PagedPdfExtras {
  std::string trailer, resources;
};
inline PagedPdf MakePagedPdf(int pages, bool annotations, const PagedPdfExtras& extras = {}) {
  constexpr int kSide = 64;
  PagedPdf pdf{"%PDF-1.4\n", {0}};
  auto obj = [&](const std::string& body) {
    pdf.offsets.push_back(pdf.bytes.size());
    pdf.bytes += std::to_string(pdf.offsets.size() - 1) + " 0 obj\n" + body + "\nendobj\n";
  };
  auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  // Objects: 1 catalogue, 2 page tree, then 3 per page (page, drawing,
  // picture), then 2 per annotation (annotation, appearance).
  const int firstAnnot = 3 + 3 * pages;
  std::string kids;
  for (int p = 0; p < pages; ++p) kids += std::to_string(3 + 3 * p) + " 0 R ";
  obj("<< /Type /Catalog /Pages 2 0 R >>");
  obj("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  unsigned seed = 1;
  for (int p = 0; p < pages; ++p) {
    const int page = 3 + 3 * p;
    obj("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im " +
        std::to_string(page + 2) + " 0 R >> " + extras.resources + " >> /Contents " + std::to_string(page + 1) + " 0 R" +
        (annotations ? " /Annots [" + std::to_string(firstAnnot + 2 * p) + " 0 R]" : "") + " >>");
    obj(stream("", "q 180 0 0 180 10 10 cm /Im Do Q"));
    std::string pixels(kSide * kSide * 3, '\0');
    for (char& c : pixels) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    obj(stream("/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8",
               pixels));
  }
  for (int p = 0; annotations && p < pages; ++p) {
    obj("<< /Type /Annot /Subtype /Square /Rect [20 20 120 70] /AP << /N " + std::to_string(firstAnnot + 2 * p + 1) +
        " 0 R >> >>");
    obj(stream("/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "1 0 0 rg 0 0 100 50 re f"));
  }
  const std::size_t xref = pdf.bytes.size();
  pdf.bytes += "xref\n0 " + std::to_string(pdf.offsets.size()) + "\n0000000000 65535 f \n";
  for (std::size_t n = 1; n < pdf.offsets.size(); ++n) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.offsets[n]);
    pdf.bytes += entry;
  }
  pdf.bytes += "trailer\n<< /Size " + std::to_string(pdf.offsets.size()) + " /Root 1 0 R " + extras.trailer +
               " >>\nstartxref\n" +
               std::to_string(xref) + "\n%%EOF\n";
  pdf.offsets.push_back(xref);  // the table, as if it were the next object
  return pdf;
}

// The file with an update appended, as an editor saves it: a new
// information dictionary, a table of its own and a trailer that points back
// to the first one.
inline std::string WithUpdate(const std::string& pdf) {
  const std::size_t startxref = pdf.rfind("startxref");
  const std::string prev = std::to_string(std::atol(pdf.c_str() + startxref + 9));
  const long size = std::atol(pdf.c_str() + pdf.rfind("/Size") + 5);
  std::string out = pdf;
  const std::size_t info = out.size();
  out += std::to_string(size) + " 0 obj\n<< /Title (Updated) >>\nendobj\n";
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", info);
  const std::size_t table = out.size();
  out += "xref\n0 1\n0000000000 65535 f \n" + std::to_string(size) + " 1\n" + entry + "trailer\n<< /Size " +
         std::to_string(size + 1) + " /Root 1 0 R /Info " + std::to_string(size) + " 0 R /Prev " + prev +
         " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
  return out;
}

// The same objects with every one that is not a stream packed into an
// object stream, and a cross-reference stream in place of the table.
inline std::string WithObjectStreams(const PagedPdf& pdf) {
  const int count = static_cast<int>(pdf.offsets.size()) - 2;  // objects 1 .. count
  const int packObject = count + 1, xrefObject = count + 2;
  std::string out = "%PDF-1.5\n", index, packed;
  struct Where {
    bool packed;
    std::size_t at;
  };
  std::vector<Where> where(static_cast<std::size_t>(xrefObject) + 1);
  int packedCount = 0;
  for (int n = 1; n <= count; ++n) {
    const std::size_t begin = pdf.bytes.find('\n', pdf.offsets[n]) + 1;
    const std::string body = pdf.bytes.substr(begin, pdf.bytes.find("\nendobj\n", begin) - begin);
    if (body.find("stream\n") != std::string::npos) {
      where[n] = {false, out.size()};
      out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    } else {
      where[n] = {true, static_cast<std::size_t>(packedCount++)};
      index += std::to_string(n) + " " + std::to_string(packed.size()) + " ";
      packed += body + "\n";
    }
  }
  where[packObject] = {false, out.size()};
  out += std::to_string(packObject) + " 0 obj\n<< /Type /ObjStm /N " + std::to_string(packedCount) + " /First " +
         std::to_string(index.size()) + " /Length " + std::to_string(index.size() + packed.size()) +
         " >>\nstream\n" + index + packed + "\nendstream\nendobj\n";
  where[xrefObject] = {false, out.size()};
  // Rows of type, offset or object stream, index: 1, 4 and 2 bytes.
  std::string rows(7, '\0');
  rows[5] = rows[6] = '\xff';
  for (int n = 1; n <= xrefObject; ++n) {
    const std::size_t at = where[n].at;
    rows += static_cast<char>(where[n].packed ? 2 : 1);
    const std::size_t field = where[n].packed ? static_cast<std::size_t>(packObject) : at;
    for (int shift = 24; shift >= 0; shift -= 8) rows += static_cast<char>((field >> shift) & 0xff);
    const std::size_t second = where[n].packed ? at : 0;
    rows += static_cast<char>((second >> 8) & 0xff);
    rows += static_cast<char>(second & 0xff);
  }
  out += std::to_string(xrefObject) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(xrefObject + 1) +
         " /W [1 4 2] /Root 1 0 R /Length " + std::to_string(rows.size()) + " >>\nstream\n" + rows +
         "\nendstream\nendobj\nstartxref\n" + std::to_string(where[xrefObject].at) + "\n%%EOF\n";
  return out;
}

// Writes the PostScript beside `pdf` and converts it; extra gs arguments
// (a password) may be given.
inline bool MakePdf(const std::string& postscript, const std::string& pdf, const std::vector<std::string>& extra = {}) {
  const std::string ps = pdf + ".ps";
  WriteFile(ps, postscript);
  std::vector<std::string> argv = {"/usr/bin/gs", "-q", "-dNOPAUSE", "-dBATCH", "-sDEVICE=pdfwrite",
                                   "-dAutoFilterColorImages=false", "-dColorImageFilter=/FlateEncode",
                                   "-sOutputFile=" + pdf};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(ps);
  const bool ok = RunProgram(argv);
  std::remove(ps.c_str());
  return ok;
}

// Pages of the PDF as Ghostscript reads it; -1 when it cannot be read.
inline int PdfPageCount(const std::string& pdf) {
  // The path is quoted for PostScript and the shell; the tests' folders hold no quotes or parentheses.
  const std::string cmd = "/usr/bin/gs -q -dNODISPLAY -dNOSAFER -dPDFSTOPONERROR -c \"(" + pdf +
                          ") (r) file runpdfbegin pdfpagecount = quit\" 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  const int rc = ::pclose(p);
  if (!got || rc != 0) return -1;
  const int pages = std::atoi(buf);
  return pages > 0 ? pages : -1;
}

// Pages of the PDF as poppler reads it, a reader of its own that also
// takes what Ghostscript's strict reading refuses; -1 when it cannot be read.
inline int PopplerPageCount(const std::string& pdf) {
  const std::string cmd = "/usr/bin/pdfinfo '" + pdf + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  int pages = -1;
  char line[256];
  while (std::fgets(line, sizeof line, p))
    if (std::string(line).starts_with("Pages:")) pages = std::atoi(line + 6);
  return ::pclose(p) == 0 && pages > 0 ? pages : -1;
}

}  // namespace twtest
