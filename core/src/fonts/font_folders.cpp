/*
 * Finds the folders that hold fonts, walks them for font files, and asks fontconfig which families
 * stand in for another. start_folders gives the list that walk_font_files consumes from its end,
 * so the folders listed last are visited first. Both public walks share walk, which keeps its own
 * stack of pending folders and a set of visited directories, and differ only in which entries they
 * accept. configured_aliases works apart from them, on a configuration it loads once and guards
 * with a mutex.
 */
#include "fonts/font_folders.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace folvane::fonts {
namespace {

bool under(const std::string& path, const std::string& home) {
  // With "/" as home every absolute path would count as personal, so it is treated as no home at
  // all.
  if (home.empty() || home == "/") return false;
  std::string prefix = home;
  // The closing slash keeps the match on whole folder names: "/home/ann" must not claim
  // "/home/anna/fonts".
  if (prefix.back() != '/') prefix.push_back('/');
  return path.compare(0, prefix.size(), prefix) == 0 || path == home;
}

struct DirClose {
  void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

std::vector<std::string> start_folders(const std::optional<std::string>& user_folder) {
  std::vector<std::string> system, personal;
  if (FcConfig* config = FcInitLoadConfig()) {
    const char* home_env = std::getenv("HOME");
    const std::string home = home_env ? home_env : "";
    if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
      while (FcChar8* dir = FcStrListNext(dirs)) {
        // The path is copied because the string belongs to the fontconfig list, which is released
        // below.
        std::string path(reinterpret_cast<const char*>(dir));
        (under(path, home) ? personal : system).push_back(std::move(path));
      }
      FcStrListDone(dirs);
    }
    FcConfigDestroy(config);
  }
  std::vector<std::string> folders = std::move(system);
  folders.insert(folders.end(), personal.begin(), personal.end());
  if (user_folder) folders.push_back(*user_folder);
  return folders;
}

std::vector<std::string> configured_aliases(std::string_view family) {
  // The configuration is read once (no fonts are scanned for it) and kept.
  static std::mutex mu;
  // A local static is initialised once even when threads race, so the load itself needs no lock;
  // the mutex covers the later use of the shared configuration.
  static FcConfig* const config = FcInitLoadConfig();
  std::vector<std::string> aliases;
  if (config == nullptr) return aliases;
  const std::string wanted(family);
  std::lock_guard<std::mutex> lock(mu);
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return aliases;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
  if (FcConfigSubstitute(config, pattern, FcMatchPattern)) {
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    // The pattern may carry other properties besides the family, so the loop looks for the family
    // entry and leaves after it.
    do {
      const char* object = FcPatternIterGetObject(pattern, &it);
      if (object == nullptr || std::string_view(object) != FC_FAMILY) continue;
      const int count = FcPatternIterValueCount(pattern, &it);
      // The family itself comes first; the weakly bound ones after the
      // aliases are the generic stand-ins.
      for (int i = 1; i < count; ++i) {
        FcValue value;
        FcValueBinding binding;
        if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch) break;
        if (binding == FcValueBindingWeak) break;
        if (value.type != FcTypeString) continue;
        aliases.emplace_back(reinterpret_cast<const char*>(value.u.s));
      }
      break;
    } while (FcPatternIterNext(pattern, &it));
  }
  FcPatternDestroy(pattern);
  return aliases;
}

bool font_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // ".ttf" is a hidden file without an extension and is refused; "a.b.TTF" is accepted.
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext == "ttf" || ext == "otf";
}

namespace {

// The walk of walk_font_files; `own_only`: links are not followed and only
// what this user owns is taken.
void walk(std::vector<std::string> folders, const std::function<void(const std::string&)>& visit, bool own_only) {
  // Fills st and tells whether the path may be used. It is applied to folders, the starting ones
  // included, as well as to their entries.
  const auto taken = [own_only](const char* path, struct stat* st) {
    if (!own_only) return stat(path, st) == 0;
    return lstat(path, st) == 0 && !S_ISLNK(st->st_mode) && st->st_uid == geteuid();
  };
  std::set<std::pair<dev_t, ino_t>> walked;
  while (!folders.empty()) {
    // The name is moved out before pop_back destroys the element it came from.
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    struct stat st {};
    if (!taken(folder.c_str(), &st) || !S_ISDIR(st.st_mode)) continue;
    // The check is made when a folder is taken off the stack, so a directory queued twice by
    // different paths is still read once.
    if (!walked.insert({st.st_dev, st.st_ino}).second) continue;
    std::unique_ptr<DIR, DirClose> dir(opendir(folder.c_str()));
    if (!dir) continue;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = prefix + name;
      struct stat es {};
      if (!taken(path.c_str(), &es)) continue;
      if (S_ISDIR(es.st_mode)) {
        // Subfolders wait on the stack until this listing is done, so only one directory is open
        // at a time however deep the tree is.
        folders.push_back(path);
      } else if (font_file_name(name) && (!own_only || S_ISREG(es.st_mode))) {
        visit(path);
      }
    }
  }
}

}  // namespace

void walk_font_files(std::vector<std::string> folders, const std::function<void(const std::string&)>& visit) {
  walk(std::move(folders), visit, false);
}

void walk_own_font_files(const std::string& folder, const std::function<void(const std::string&)>& visit) {
  walk({folder}, visit, true);
}

}  // namespace folvane::fonts
