#include "lib/renderer/tex_cache.h"

#include "lib/renderer/tex_load_file.h"
#include "texture_fixture.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>

namespace {

using texture_test::CaptureOutput;

struct CacheFolder {
  explicit CacheFolder(const std::string& folder) { tex_load::SetCachePath(folder); }
  ~CacheFolder() { tex_load::SetCachePath("userdata/texture_cache/"); }
};

TEST(CacheFileNameTest, MirrorsTheSourceWithTheOptionsInOrder) {
  CacheFolder folder("vandrelle/texture_cache/");
  EXPECT_EQ(tex_load::CacheFileName("res/textures/a/b.tga", false, true, false, false),
            "vandrelle/texture_cache/res/textures/a/b.tga.compressed.mm");
  EXPECT_EQ(tex_load::CacheFileName("res/textures/a/b.tga", true, true, true, true),
            "vandrelle/texture_cache/res/textures/a/b.tga.compressed.pa.mm.rg8.2x");
  EXPECT_EQ(tex_load::CacheFileName("res/textures/a/b.tga", false, false, true, false),
            "vandrelle/texture_cache/res/textures/a/b.tga.compressed.rg8");
}

// Names never leave the cache folder: ".." becomes "__", an absolute folder is
// flattened into one sanitised folder name.
TEST(CacheFileNameTest, StaysInsideTheCacheFolder) {
  CacheFolder folder("cache/");
  const std::pair<const char*, const char*> cases[] = {
      {"res/textures/../../../etc/x.tga", "cache/__/etc/x.tga.compressed"},
      {"res/textures/a/../b.tga", "cache/res/textures/b.tga.compressed"},
      {"../x.tga", "cache/__/x.tga.compressed"},
      {"./res/./x.tga", "cache/res/x.tga.compressed"},
      {"/games/mods/x y/res/a.tga", "cache/_games_mods_x_y_res/a.tga.compressed"},
      {"/a.tga", "cache/_/a.tga.compressed"},
      {"D:/x/../../a.tga", "cache/D__x_.._../a.tga.compressed"},
  };
  for (const auto& c : cases) EXPECT_EQ(tex_load::CacheFileName(c.first, false, false, false, false), c.second);
  EXPECT_EQ(tex_load::CacheFileName("res/..", false, false, false, false), "");
  EXPECT_EQ(tex_load::CacheFileName("D:/x/", false, false, false, false), "");
  EXPECT_THROW(tex_load::CacheFileName("/g\xff/a.tga", false, false, false, false), std::out_of_range);
  EXPECT_THROW(tex_load::CacheFileName("D:/g\xff/a.tga", false, false, false, false), std::out_of_range);
}

// Windows names are told by their text whatever the host: a root name (a drive
// letter with its colon, or two separators and a host) followed by a root
// directory makes a name absolute, with either separator.
TEST(CacheFileNameTest, AWindowsNameWithARootNameAndARootDirectoryIsAbsoluteOnEveryHost) {
  CacheFolder folder("cache/");
  const std::pair<const char*, const char*> cases[] = {
      {"D:/Games/mods/x y/res/a.tga", "cache/D__Games_mods_x_y_res/a.tga.compressed"},
      {"C:\\mods\\tex\\b.tga", "cache/C__mods_tex/b.tga.compressed"},
      {"D:/a.tga", "cache/D__/a.tga.compressed"},
      {"//host/share/c.tga", "cache/__host_share/c.tga.compressed"},
      {"\\\\host\\share\\c.tga", "cache/__host_share/c.tga.compressed"},
      // A drive without a root directory is relative to that drive's folder: kept.
      {"D:a.tga", "cache/D:a.tga.compressed"},
      // Backslashes are only separators in a Windows name.
      {"/games/x\\y.tga", "cache/_games/x\\y.tga.compressed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tex_load::CacheFileName(c.first, false, false, false, false), c.second) << c.first;
  }
}

TEST(SanitizeFolderNameTest, KeepsLettersDigitsDotsAndDashes) {
  EXPECT_EQ(tex_load::SanitizeFolderName("D:/Games/mods/x y/res"), "D__Games_mods_x_y_res");
  EXPECT_EQ(tex_load::SanitizeFolderName("a-b.c_d"), "a-b.c_d");
  EXPECT_EQ(tex_load::SanitizeFolderName("caf\xc3\xa9/\xf0\x9f\x9a\x8b"), "caf___");  // one "_" per code point
  for (const char* bad : {"\x80", "\xc3(", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
    try {
      tex_load::SanitizeFolderName(bad);
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
    }
  }
}

TEST(SpecificCompressedFormatTest, GenericFormatsBecomeTheOnesStored) {
  EXPECT_EQ(tex_load::SpecificCompressedFormat(GL_COMPRESSED_RGB), 0x83F0u);
  EXPECT_EQ(tex_load::SpecificCompressedFormat(GL_COMPRESSED_RGBA), 0x83F3u);
  EXPECT_EQ(tex_load::SpecificCompressedFormat(GL_COMPRESSED_RED), 0x8DBBu);
  EXPECT_EQ(tex_load::SpecificCompressedFormat(GL_COMPRESSED_RG), 0x8DBDu);
  EXPECT_EQ(tex_load::SpecificCompressedFormat(GL_COMPRESSED_RGBA_BPTC_UNORM), GL_COMPRESSED_RGBA_BPTC_UNORM);
}

// A cache file of the given fields; levels as (byteCount, bytes actually present).
std::string CacheBytes(std::vector<int> header, const std::vector<std::pair<int, int>>& levels) {
  std::string out;
  header.push_back(static_cast<int>(levels.size()));
  for (int v : header) test_support::PutU32(out, static_cast<std::uint32_t>(v));
  for (const auto& level : levels) {
    test_support::PutU32(out, static_cast<std::uint32_t>(level.first));
    out += std::string(static_cast<std::size_t>(level.second), '\x11');
  }
  return out;
}

TEST(CacheReaderTest, ReadsOnlyFilesWithinTheirRangesAndTheirLength) {
  test_support::TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  const int f = 0x83F3;
  std::string levelCountPastTheFile = CacheBytes({f, 4, 4, 4}, {});
  levelCountPastTheFile.replace(16, 4, std::string("\xff\xff\xff\x7f", 4));
  const Case cases[] = {
      {"plain", CacheBytes({f, 8, 4, 4}, {{32, 32}, {16, 16}}), true},
      {"largest size", CacheBytes({f, 16384, 1, 4}, {{16, 16}}), true},
      {"width 0", CacheBytes({f, 0, 4, 4}, {{16, 16}}), false},
      {"width 16385", CacheBytes({f, 16385, 4, 4}, {{16, 16}}), false},
      {"height -1", CacheBytes({f, 4, -1, 4}, {{16, 16}}), false},
      {"bytes per pixel 5", CacheBytes({f, 4, 4, 5}, {{16, 16}}), false},
      {"bytes per pixel 0", CacheBytes({f, 4, 4, 0}, {{16, 16}}), false},
      {"no levels", CacheBytes({f, 4, 4, 4}, {}), false},
      {"more levels than the size has", CacheBytes({f, 4, 4, 4}, {{16, 16}, {16, 16}, {16, 16}, {16, 16}}), false},
      {"level count past the file", levelCountPastTheFile, false},
      {"byte count past the file", CacheBytes({f, 4, 4, 4}, {{0x7fffffff, 16}}), false},
      {"byte count 0", CacheBytes({f, 4, 4, 4}, {{0, 0}}), false},
      {"cut short", CacheBytes({f, 4, 4, 4}, {{16, 15}}), false},
      {"header cut short", std::string("\xf3\x83\0\0\4\0", 6), false},
  };
  for (const Case& c : cases) {
    test_support::WriteFile(dir / "c", c.bytes);
    int format = 0, w = 0, h = 0, layers = 1, bpp = 0;
    std::vector<std::vector<unsigned char>> levels;
    EXPECT_EQ(tex_load::LoadCompressedTextureData(format, w, h, layers, bpp, levels, dir / "c"), c.ok) << c.what;
    EXPECT_EQ(levels.empty(), !c.ok) << c.what;
  }
  int format = 0, w = 0, h = 0, layers = 0, bpp = 0;
  std::vector<std::vector<unsigned char>> levels;
  EXPECT_FALSE(tex_load::LoadCompressedTextureData(format, w, h, layers, bpp, levels, dir / "missing"));
  // An array's file has a layers field, 1 to 16384.
  test_support::WriteFile(dir / "a", CacheBytes({f, 4, 4, 3, 4}, {{48, 48}}));
  EXPECT_TRUE(tex_load::LoadCompressedTextureData(format, w, h, layers, bpp, levels, dir / "a"));
  EXPECT_EQ(layers, 3);
  layers = 0;
  test_support::WriteFile(dir / "a", CacheBytes({f, 4, 4, 16385, 4}, {{48, 48}}));
  EXPECT_FALSE(tex_load::LoadCompressedTextureData(format, w, h, layers, bpp, levels, dir / "a"));
}

TEST(CacheWriterTest, WritesTheLayoutAndReadsItBack) {
  test_support::TempDir dir;
  CacheFolder folder(dir.Path());
  const std::vector<std::vector<unsigned char>> levels = {std::vector<unsigned char>(32, 7),
                                                          std::vector<unsigned char>(16, 8)};
  ASSERT_TRUE(tex_load::WriteCompressedFile(0x83F3, 8, 4, 0, 3, levels, dir / "sub/folder/x.compressed"));
  std::string expected;
  for (std::uint32_t v : {0x83F3u, 8u, 4u, 3u, 2u, 32u}) test_support::PutU32(expected, v);
  expected += std::string(32, '\x07');
  test_support::PutU32(expected, 16);
  expected += std::string(16, '\x08');
  EXPECT_EQ(test_support::ReadFile(dir / "sub/folder/x.compressed"), expected);
  EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(dir / "sub/folder"),
                          boost::filesystem::directory_iterator()),
            1)
      << "no temporary file is left";
  int format = 0, w = 0, h = 0, layers = 1, bpp = 0;
  std::vector<std::vector<unsigned char>> read;
  ASSERT_TRUE(tex_load::LoadCompressedTextureData(format, w, h, layers, bpp, read, dir / "sub/folder/x.compressed"));
  EXPECT_EQ(read, levels);
  EXPECT_EQ(std::vector<int>({format, w, h, bpp}), std::vector<int>({0x83F3, 8, 4, 3}));
}

using CompressedCacheTest = texture_test::TextureTest;

// The source is compared by its time; a cache file without its source is not used.
TEST_F(CompressedCacheTest, ACacheFileWithoutItsSourceIsNotUsed) {
  Write("cache/x.compressed", CacheBytes({0x83F3, 4, 4, 4}, {{16, 16}}));
  int w = 0, h = 0, bpp = 0, levels = 0;
  std::int64_t size = 0;
  EXPECT_FALSE(tex_load::LoadCompressedTextureFromFile(GL_TEXTURE_2D, w, h, bpp, size, levels, "cache/x.compressed",
                                                       "res/textures/vanished.tga"));
  EXPECT_FALSE(tex_load::LoadCompressedTextureFromFile(GL_TEXTURE_2D, w, h, bpp, size, levels, "cache/none",
                                                       "cache/x.compressed"));
}

// A 64 by 64 RGBA image, a distinct colour per quadrant.
std::string QuadrantTga() {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool right = x >= 32, top = y >= 32;
      pixels.insert(pixels.end(),
                    {static_cast<unsigned char>(right ? 255 : 0), static_cast<unsigned char>(top ? 255 : 0), 0, 255});
    }
  }
  return test_support::TgaBytes(64, 64, 4, pixels);
}

Texture Load(const std::string& name, engine::TexType type = engine::TexType::TWOD) {
  engine::TextureDesc desc = engine::MakeTextureDesc(name, true);
  desc.type = type;
  return tex_util::Load(nullptr, desc);
}

// The driver compresses on upload; the result goes to the cache, and the next load
// with the same options takes the cache file, which wins as long as it is not
// older than its source.
TEST_F(CompressedCacheTest, CompressedTexturesAreStoredAndTakenFromTheCache) {
  WriteTexture("q.tga", QuadrantTga());
  const std::string cacheName = "cache/res/textures/q.tga.compressed.mm";
  const Texture first = Load("q.tga");
  ASSERT_EQ(LevelParameter(first, 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
  ASSERT_TRUE(boost::filesystem::exists(m_dir / cacheName));
  int format = 0, w = 0, h = 0, layers = 1, bpp = 0;
  std::vector<std::vector<unsigned char>> levels;
  ASSERT_TRUE(tex_load::LoadCompressedTextureData(format, w, h, layers, bpp, levels, m_dir / cacheName));
  EXPECT_EQ(format, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
  EXPECT_EQ(std::vector<int>({w, h, bpp}), std::vector<int>({64, 64, 4}));
  EXPECT_EQ(levels.size(), 7u);
  EXPECT_EQ(levels[0].size(), 4096u);

  // Make the cache recognisable: level 0 of a plain red DXT5 image.
  levels[0] = std::vector<unsigned char>();
  const std::string red =
      texture_test::CompressedLevels(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 64, 64, 1, {255, 0, 0, 255})[0];
  levels[0].assign(red.begin(), red.end());
  ASSERT_TRUE(tex_load::WriteCompressedFile(format, w, h, 0, bpp, levels, m_dir / cacheName));
  const std::time_t sourceTime = boost::filesystem::last_write_time(m_dir / "res/textures/q.tga");
  boost::filesystem::last_write_time(m_dir / cacheName, sourceTime);  // as old as its source: used
  const Texture cached = Load("q.tga");
  EXPECT_EQ(cached.byteSize, 4096 + 1024 + 256 + 64 + 16 + 16 + 16);
  EXPECT_EQ(TextureParameter(cached, GL_TEXTURE_MAX_LEVEL), 6);
  std::vector<unsigned char> pixels = ReadLevel(cached, 0);
  EXPECT_EQ(std::vector<unsigned char>(pixels.end() - 4, pixels.end()), (std::vector<unsigned char>{255, 0, 0, 255}));

  boost::filesystem::last_write_time(m_dir / cacheName, sourceTime - 1);  // a second older: not used
  const Texture reloaded = Load("q.tga");
  pixels = ReadLevel(reloaded, 0);
  EXPECT_EQ(std::vector<unsigned char>(pixels.end() - 4, pixels.end()), (std::vector<unsigned char>{255, 255, 0, 255}));
  for (const Texture& t : {first, cached, reloaded}) t.Release();
}

// A TGA file that does not read loads as the black stand-by, which the cache never
// keeps: the whole file put in its place later is what the next load shows, however
// old its date (unzip, "tar x" and "cp -p" give it the archive's).
TEST_F(CompressedCacheTest, TheStandByOfAFileThatDoesNotReadIsNotCached) {
  namespace bfs = boost::filesystem;
  struct Case {
    const char* what;
    const char* broken;  // below the texture folder
    bool device;         // a link to /dev/zero, else the file cut short
    int level;           // the level it stands for
  };
  const Case cases[] = {
      {"the image cut short", "q.tga", false, 0},
      {"a level file cut short", "q_mm_1.tga", false, 1},
      {"the image a link to a device", "q.tga", true, 0},
  };
  const std::string whole[] = {test_support::SolidTga(8, 8, {0, 200, 0}), test_support::SolidTga(4, 4, {0, 200, 0})};
  for (const Case& c : cases) {
    bfs::remove_all(m_dir / "res");
    bfs::remove_all(m_dir / "cache");
    WriteTexture("q.tga", whole[0]);
    WriteTexture("q_mm_1.tga", whole[1]);
    const std::string broken = m_dir / "res/textures/" + c.broken;
    bfs::remove(broken);
    if (c.device) {
      bfs::create_symlink("/dev/zero", broken);
    } else {
      test_support::WriteFile(broken, whole[c.level].substr(0, 20));
    }
    Texture texture;
    CaptureOutput([&] { texture = Load("q.tga"); });
    EXPECT_EQ(ReadLevel(texture, c.level)[1], 0) << c.what << ": the stand-by is black";
    texture.Release();
    EXPECT_FALSE(bfs::exists(m_dir / "cache/res/textures/q.tga.compressed.mm")) << c.what;

    bfs::remove(broken);
    WriteTexture(c.broken, whole[c.level]);
    bfs::last_write_time(broken, std::time(nullptr) - 3600);
    texture = Load("q.tga");
    EXPECT_NEAR(ReadLevel(texture, c.level)[1], 200, 4) << c.what << ": the whole file is shown";
    texture.Release();
  }
}

// The cache file is named by the source and the options: the mip chain that
// Load wrote is found with mipmaps and not without them or with other options.
TEST_F(CompressedCacheTest, ACachedTextureIsFoundByItsSourceAndItsOptions) {
  WriteTexture("q.tga", QuadrantTga());
  Load("q.tga").Release();
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  struct Case {
    bool premultiplyAlpha, mipmaps, redGreen, scaleDown, found;
  };
  for (const Case& c : {Case{false, true, false, false, true}, Case{false, false, false, false, false},
                        Case{true, true, false, false, false}, Case{false, true, true, false, false},
                        Case{false, true, false, true, false}}) {
    int w = 0, h = 0, bpp = 0, levels = 0;
    std::int64_t size = 0;
    EXPECT_EQ(tex_load::LoadCachedTexture("res/textures/q.tga", GL_TEXTURE_2D, c.premultiplyAlpha, c.mipmaps,
                                          c.redGreen, c.scaleDown, &w, &h, &bpp, &size, &levels),
              c.found);
    if (c.found) {
      EXPECT_EQ(std::vector<int>({w, h, bpp, levels}), std::vector<int>({64, 64, 4, 7}));
      EXPECT_EQ(size, 4096 + 1024 + 256 + 64 + 16 + 16 + 16);
    }
  }
  int w = 0, h = 0, bpp = 0, levels = 0;
  std::int64_t size = 0;
  EXPECT_FALSE(tex_load::LoadCachedTexture("res/textures/other.tga", GL_TEXTURE_2D, false, true, false, false, &w, &h,
                                           &bpp, &size, &levels));
  glDeleteTextures(1, &id);
}

// A FIFO at a cache entry's name would make the load wait for a writer: it is no
// cache file, and the texture loads from its source (the check runs in a child
// that an alarm ends).
TEST_F(CompressedCacheTest, ACacheEntryThatIsNotARegularFileIsPassedOver) {
  WriteTexture("q.tga", QuadrantTga());
  test_support::MakeFifo(m_dir / "cache/res/textures/q.tga.compressed.mm");
  EXPECT_EXIT(test_support::ExitAfterCheck(60,
                                           [] {
                                             const Texture texture = Load("q.tga");
                                             const std::vector<unsigned char> pixels = ReadLevel(texture, 0);
                                             const bool loaded =
                                                 texture.width == 64 &&
                                                 std::vector<unsigned char>(pixels.end() - 4, pixels.end()) ==
                                                     std::vector<unsigned char>{255, 255, 0, 255};
                                             texture.Release();
                                             return loaded;
                                           }),
              testing::ExitedWithCode(0), "");
}

TEST_F(CompressedCacheTest, DamagedOrForeignCacheFilesAreIgnored) {
  WriteTexture("q.tga", QuadrantTga());
  const std::string cacheName = "cache/res/textures/q.tga.compressed.mm";
  // clang-format off
  const std::vector<std::string> damaged = {
      std::string("\x01\x02", 2),
      CacheBytes({0x83F3, 64, 64, 4}, {{100, 100}}),  // the GL refuses the level's size
      CacheBytes({0x1234, 64, 64, 4}, {{4096, 4096}}),  // not a compressed format
  };
  // clang-format on
  for (const std::string& bytes : damaged) {
    Write(cacheName, bytes);
    const Texture texture = Load("q.tga");
    std::vector<unsigned char> pixels = ReadLevel(texture, 0);
    EXPECT_EQ(std::vector<unsigned char>(pixels.end() - 4, pixels.end()),
              (std::vector<unsigned char>{255, 255, 0, 255}));
    texture.Release();
  }
}

TEST_F(CompressedCacheTest, AnUnwritableCacheIsReportedOnceAndTheTextureKept) {
  WriteTexture("q.tga", QuadrantTga());
  WriteTexture("r.tga", QuadrantTga());
  Write("blocked", "a file where the cache folder should be");
  tex_load::SetCachePath("blocked/cache/");
  std::vector<Texture> textures;
  const std::string out = CaptureOutput([&] {
    textures.push_back(Load("q.tga"));
    textures.push_back(Load("r.tga"));
  });
  EXPECT_NE(out.find("texture cache: cannot write blocked/cache/res/textures/q.tga.compressed.mm"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("r.tga"), std::string::npos) << out;
  for (const Texture& t : textures) {
    EXPECT_EQ(t.width, 64);
    EXPECT_EQ(LevelParameter(t, 0, GL_TEXTURE_COMPRESSED), GL_TRUE);
    t.Release();
  }
}

// Every file below folder with its size and a digest of its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (boost::filesystem::recursive_directory_iterator it(folder), end; it != end; ++it) {
    if (!boost::filesystem::is_regular_file(it->symlink_status())) {
      files[it->path().string()] = "(not a file)";
      continue;
    }
    const std::string bytes = test_support::ReadFile(it->path().string());
    files[it->path().string()] =
        std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>()(bytes));
  }
  return files;
}

// A link planted in the cache never makes the writer create or change anything
// outside it; the texture loads as it would without the cache.
TEST_F(CompressedCacheTest, TheWriterFollowsNoLinkOutOfTheCache) {
  namespace bfs = boost::filesystem;
  struct Case {
    const char* what;
    const char* link;    // in the cache
    const char* target;  // what it leads to, below the working directory
    const char* entry;   // where the entry is written, or null when it is refused
  };
  const Case cases[] = {
      {"a link at the old temporary name", "cache/res/textures/q.tga.compressed.mm.part", "outside/victim",
       "cache/res/textures/q.tga.compressed.mm"},
      {"a link at the entry's name", "cache/res/textures/q.tga.compressed.mm", "outside/victim",
       "cache/res/textures/q.tga.compressed.mm"},
      {"a sub-folder linked out of the cache", "cache/res", "outside", nullptr},
      {"a sub-folder linked out and back in", "cache/res", "../cache/kept", "cache/kept/textures/q.tga.compressed.mm"},
  };
  WriteTexture("q.tga", QuadrantTga());
  for (const Case& c : cases) {
    bfs::remove_all(m_dir / "cache");
    bfs::remove_all(m_dir / "outside");
    Write("outside/victim", "not the cache's");
    bfs::create_directories(m_dir / "cache/kept");
    bfs::create_directories((m_dir / c.link).substr(0, (m_dir / c.link).rfind('/')));
    bfs::create_symlink(std::string(c.target).rfind("..", 0) == 0 ? c.target : m_dir / c.target, m_dir / c.link);
    const std::map<std::string, std::string> outside = FilesBelow(m_dir / "outside");

    Texture texture;
    const std::string out = CaptureOutput([&] { texture = Load("q.tga"); });
    EXPECT_EQ(FilesBelow(m_dir / "outside"), outside) << c.what;
    if (c.entry != nullptr) {
      EXPECT_TRUE(bfs::is_regular_file(bfs::symlink_status(m_dir / c.entry))) << c.what;
      EXPECT_EQ(out, "") << c.what;
    } else {
      EXPECT_EQ(out,
                "texture cache: cannot write cache/res/textures/q.tga.compressed.mm: the folder cache/res lies "
                "outside the cache folder (the texture is kept; later failures in this folder are not reported)\n")
          << c.what;
    }
    EXPECT_EQ(texture.width, 64) << c.what;
    EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_COMPRESSED), GL_TRUE) << c.what;
    const std::vector<unsigned char> pixels = ReadLevel(texture, 0);
    EXPECT_EQ(std::vector<unsigned char>(pixels.end() - 4, pixels.end()),
              (std::vector<unsigned char>{255, 255, 0, 255}))
        << c.what;
    texture.Release();
  }
}

// Each face has its own cache file; they are read only when all six exist.
TEST_F(CompressedCacheTest, CubeFacesAreCachedOneFileEach) {
  for (int i = 1; i <= 6; ++i) {
    WriteTexture("sky_" + std::to_string(i) + ".tga",
                 test_support::SolidTga(8, 8, {static_cast<unsigned char>(40 * i), 0, 0, 255}));
  }
  const Texture first = Load("sky.tga", engine::TexType::CUBE_MAP);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_TRUE(
        boost::filesystem::exists(m_dir / ("cache/res/textures/sky_" + std::to_string(i) + ".tga.compressed.mm")));
  }
  const Texture second = Load("sky.tga", engine::TexType::CUBE_MAP);
  EXPECT_EQ(second.byteSize, 6 * (64 + 16 + 16 + 16));  // read back level by level from the cache
  EXPECT_NEAR(ReadLevel(second, 0, GL_TEXTURE_CUBE_MAP_POSITIVE_Y)[0], 120, 4);  // DXT keeps 5 bits of red
  boost::filesystem::remove(m_dir / "cache/res/textures/sky_6.tga.compressed.mm");
  const Texture third = Load("sky.tga", engine::TexType::CUBE_MAP);
  EXPECT_EQ(third.byteSize, 6 * ((64 * 4) / 3));
  for (const Texture& t : {first, second, third}) t.Release();
}

}  // namespace
