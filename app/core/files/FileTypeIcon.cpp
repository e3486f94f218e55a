/*
 * Finds icons for file types and folders in the GTK icon theme, falling back step by step: the
 * content type's own icon, its generic icon name, a stock name, and finally an outline drawn with
 * cairo. Lookups share one lazily made theme under a mutex, and loaded pixbufs are scaled to the
 * exact square size asked for.
 */
#include "app/core/files/FileTypeIcon.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <mutex>
#include <span>

#include "app/core/files/OsPath.h"

namespace tw::core {

namespace {

// The theme object is not thread-safe: one per process, used under a lock.
std::mutex gThemeMutex;

GtkIconTheme* Theme() {  // call with gThemeMutex held
  static GtkIconTheme* theme = gtk_icon_theme_new();
  return theme;
}

tw::ui::ImagePtr FromPixbuf(GdkPixbuf* pixbuf, int size) {
  if (!pixbuf) return nullptr;
  GdkPixbuf* scaled = nullptr;
  // A pixbuf that is not exactly size by size, such as 48x48 asked for at 16, is rescaled
  // bilinearly; a failed rescale gives no image.
  if (gdk_pixbuf_get_width(pixbuf) != size || gdk_pixbuf_get_height(pixbuf) != size) {
    scaled = gdk_pixbuf_scale_simple(pixbuf, size, size, GDK_INTERP_BILINEAR);
    if (!scaled) return nullptr;
  }
  tw::ui::ImagePtr image = tw::ui::Image::FromPixbuf(scaled ? scaled : pixbuf);
  // Only the scaled pixbuf made here is unreferenced; the caller's pixbuf stays with the caller.
  if (scaled) g_object_unref(scaled);
  return image;
}

tw::ui::ImagePtr FromTheme(GIcon* icon, int size) {
  if (!icon) return nullptr;
  std::lock_guard lock(gThemeMutex);
  GtkIconInfo* info = gtk_icon_theme_lookup_by_gicon(Theme(), icon, size, GTK_ICON_LOOKUP_FORCE_SIZE);
  if (!info) return nullptr;
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, &error);
  g_object_unref(info);
  // A load error is discarded; a null pixbuf then simply yields no image.
  if (error) g_error_free(error);
  tw::ui::ImagePtr image = FromPixbuf(pixbuf, size);
  if (pixbuf) g_object_unref(pixbuf);
  return image;
}

tw::ui::ImagePtr FromThemeByName(const char* name, int size) {
  GIcon* icon = g_themed_icon_new(name);
  tw::ui::ImagePtr image = FromTheme(icon, size);
  g_object_unref(icon);
  return image;
}

// The theme has nothing: a page (or a folder) drawn here.
tw::ui::ImagePtr Drawn(bool folder, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // Drawing uses a 32-unit grid scaled to size: at 16 pixels the factor is 0.5, so the point (29,
  // 10) lands at (14.5, 5).
  const double s = size / 32.0;
  cairo_scale(cr, s, s);
  // Outlines on a 32 by 32 grid.
  static constexpr double kFolder[][2] = {{3, 8}, {12, 8}, {14, 10}, {29, 10}, {29, 27}, {3, 27}};
  static constexpr double kPage[][2] = {{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}};
  const std::span<const double[2]> outline = folder ? std::span<const double[2]>(kFolder) : std::span<const double[2]>(kPage);
  cairo_move_to(cr, outline[0][0], outline[0][1]);
  for (const auto& p : outline.subspan(1)) cairo_line_to(cr, p[0], p[1]);
  cairo_close_path(cr);
  if (folder) cairo_set_source_rgb(cr, 0.96, 0.76, 0.26);
  else cairo_set_source_rgb(cr, 1, 1, 1);
  // The fill keeps the path, so the same outline is then stroked in grey.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return std::make_shared<tw::ui::Image>(surface);
}

}  // namespace

tw::ui::ImagePtr GetFileTypeIcon(const std::wstring& extension, int size) {
  if (extension.empty() || size <= 0) return nullptr;
  // A leading dot is added when missing, so "zip" and ".zip" give the same name.
  const auto os = ToOsPath(extension.front() == L'.' ? extension : L"." + extension);
  // An extension holding '/' would make the guessed name a path, so it gets no icon.
  if (!os || os->find('/') != std::string::npos) return nullptr;
  // The type is guessed from a made-up name such as "file.zip" alone, with no file contents.
  const std::string name = "file" + *os;
  gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  tw::ui::ImagePtr image;
  if (type) {
    GIcon* icon = g_content_type_get_icon(type);
    image = FromTheme(icon, size);
    if (icon) g_object_unref(icon);
    if (!image) {
      gchar* generic = g_content_type_get_generic_icon_name(type);
      if (generic) image = FromThemeByName(generic, size);
      g_free(generic);
    }
    g_free(type);
  }
  // Any type without a theme icon ends at the generic file icon.
  return image ? image : GetGenericFileIcon(size);
}

tw::ui::ImagePtr GetGenericFileIcon(int size) {
  if (size <= 0) return nullptr;
  tw::ui::ImagePtr image = FromThemeByName("text-x-generic", size);
  return image ? image : Drawn(false, size);
}

tw::ui::ImagePtr GetFolderIcon(int size) {
  if (size <= 0) return nullptr;
  gchar* type = g_content_type_from_mime_type("inode/directory");
  GIcon* icon = type ? g_content_type_get_icon(type) : nullptr;
  tw::ui::ImagePtr image = FromTheme(icon, size);
  if (icon) g_object_unref(icon);
  g_free(type);
  // The named "folder" icon is tried when the directory type gives none, then the drawn folder.
  if (!image) image = FromThemeByName("folder", size);
  return image ? image : Drawn(true, size);
}

}  // namespace tw::core
