// The server's pages as a browser gets them: the world cup page with today's matches, the flags
// painted from the game's own designs, and both pages in headless Chromium.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "content/Countries.h"
#include "support/ServerProcess.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tv::testing {
namespace {

struct Pixels {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  // The colour at a point given in fractions of the width and height, as 0xRRGGBB.
  unsigned at(float fx, float fy) const {
    const int x = static_cast<int>(fx * static_cast<float>(width));
    const int y = static_cast<int>(fy * static_cast<float>(height));
    const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x)) *
                                   4];
    return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
  }
};

Pixels decode(const std::string& png) {
  Pixels out;
  int channels = 0;
  unsigned char* data =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                            static_cast<int>(png.size()), &out.width, &out.height, &channels, 4);
  if (!data) return out;
  out.rgba.assign(data, data + static_cast<std::size_t>(out.width * out.height * 4));
  stbi_image_free(data);
  return out;
}

std::string chromiumDom(const std::string& url) {
  TempDir profile("trelvado-chromium");
  const std::string command =
      "timeout 120 chromium --headless --no-sandbox --disable-gpu --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir=" +
      profile.path().string() + " --dump-dom " + url + " 2>/dev/null";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ServerPages, EveryCountryHasItsFlagAsTheGamePaintsIt) {
  ServerProcess server("sqlite:");
  for (const std::string& code : countryCodes()) {
    const ServerProcess::Response r = server.get("/flags/" + code + ".png");
    ASSERT_EQ(r.status, 200) << code;
    const Pixels flag = decode(r.body);
    EXPECT_EQ(flag.width, 64) << code;
    EXPECT_EQ(flag.height, 40) << code;
  }
  // A few designs, read where their colours are plain.
  struct Spot {
    std::string code;
    float x, y;
    unsigned colour;
  };
  for (const Spot& s : std::vector<Spot>{{"FRA", 0.15f, 0.5f, 0x002395},
                                         {"FRA", 0.85f, 0.5f, 0xED2939},
                                         {"JPN", 0.5f, 0.5f, 0xBC002D},
                                         {"JPN", 0.1f, 0.1f, 0xFFFFFF},
                                         {"TUR", 0.05f, 0.05f, 0xE30A17},
                                         {"GER", 0.5f, 0.1f, 0x000000},
                                         {"GER", 0.5f, 0.9f, 0xFFCE00}}) {
    const Pixels flag = decode(server.get("/flags/" + s.code + ".png").body);
    ASSERT_GT(flag.width, 0) << s.code;
    EXPECT_EQ(flag.at(s.x, s.y), s.colour) << s.code << " at " << s.x << "," << s.y;
  }
  EXPECT_EQ(server.get("/flags/XYZ.png").status, 404);
  EXPECT_EQ(server.get("/flags/../TUR.png").status, 404);
}

TEST(ServerPages, TheWorldCupPageShowsTodaysMatchesWithTheirFlags) {
  ServerProcess server("sqlite:");
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  // The world cup's requests under /worldcup/ are as they were.
  EXPECT_EQ(server.get("/worldcup/export.php?countries").json().size(), 48u);
  const std::string dom = chromiumDom(base + "/worldcup/");
  ASSERT_NE(dom.find("id=\"today\""), std::string::npos) << dom;
  // 24 matches a day, each with both flags; the table with every country's flag.
  const std::size_t today = dom.find("id=\"today\"");
  const std::string matches = dom.substr(today, dom.find("</ul>", today) - today);
  EXPECT_EQ(countOf(matches, "<li"), 24);
  EXPECT_EQ(countOf(matches, "src=\"/flags/"), 48);
  EXPECT_EQ(countOf(dom, "src=\"/flags/"), 96);
  // Turkey, the first in the list, plays New Zealand, the last, on the first day at 10:00.
  EXPECT_TRUE(std::regex_search(matches, std::regex("10:00.*Turkey.*New Zealand")));
  // The front page carries the same flags and links here.
  const std::string front = chromiumDom(base + "/");
  EXPECT_NE(front.find("href=\"/worldcup/\""), std::string::npos);
  EXPECT_NE(front.find("src=\"/flags/TUR.png\""), std::string::npos);
  EXPECT_NE(front.find("Season 1"), std::string::npos);
}

}  // namespace
}  // namespace tv::testing
