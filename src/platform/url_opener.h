#pragma once
// Opening a link with the platform's handler for it (the store app, the browser). Two
// implementations: the SDL one for a real device and the recording one for tests.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

struct UrlOpenResult {
  bool ok = false;
  std::string error;  // why not, when not ok
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Whether something on this device handles links of that URL's scheme.
  virtual bool canOpen(std::string_view url) const = 0;
  virtual UrlOpenResult open(const std::string& url) = 0;
};

// The URL's scheme, lower case, without the colon; "" when it has none.
std::string urlScheme(std::string_view url);

// Opens links through SDL_OpenURL. Web links are taken to have a handler; another scheme only
// where the desktop lists a handler for it (x-scheme-handler/<scheme> in a mimeapps.list,
// defaults.list or mimeinfo.cache of the XDG directories); phones handle their own schemes.
class SdlUrlOpener : public UrlOpener {
 public:
  bool canOpen(std::string_view url) const override;
  UrlOpenResult open(const std::string& url) override;
};

// The XDG places that list scheme handlers, most important first.
std::vector<std::filesystem::path> xdgHandlerLists();
// Whether any of those files names a handler for the scheme.
bool schemeHandlerListed(std::string_view scheme, const std::vector<std::filesystem::path>& files);

class RecordingUrlOpener : public UrlOpener {
 public:
  std::vector<std::string> opened;
  std::vector<std::string> handledSchemes{"http", "https"};
  bool fail = false;  // every open fails, as one without a browser would

  bool canOpen(std::string_view url) const override;
  UrlOpenResult open(const std::string& url) override;
};

}  // namespace tv
