/*
 * Builds WAV files in memory, byte by byte, and checks what WavReader makes of them: decoded
 * samples, or an error that starts with the file's path. A Wav starts out as a valid mono 16-bit
 * file; a test changes a field or two, and Bytes turns it into the string that Parse reads. The
 * last two tests go through Load instead, with files in a temporary asset root and with the sounds
 * of the asset folder.
 */
#include "platform/audio/WavReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "support/TempAssetRoot.h"

namespace {

using plat::WavReader;

// WAV numbers are little-endian, so the low byte goes first whatever the host's byte order: 16384
// (0x4000) becomes 00 40.
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}
// The size field is separate from the body so that a header can lie about its length. No pad byte
// is added here, even after an odd body.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t sizeField) {
  std::string s = id;
  Put32(s, sizeField);
  return s + body;
}
// Chunks start on even offsets, so an odd body gets a zero byte that the size field does not
// count: a 3-byte body says 3 and takes 8 + 3 + 1 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& body) {
  std::string s = Chunk(id, body, static_cast<std::uint32_t>(body.size()));
  if (body.size() % 2) s += '\0';
  return s;
}

// A WAV file, field by field, so each case can break exactly one thing.
struct Wav {
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 22050;
  std::uint16_t bits = 16;
  int blockAlign = -1;  // -1: the right value
  std::vector<std::int16_t> samples{0, 16384, -32768, 32767};
  std::string before;    // chunks between fmt and data
  std::string fmtExtra;  // bytes after the 16 basic fmt bytes
  bool withFmt = true;
  bool withData = true;
  int dataSizeField = -1;  // -1: the right value
  int cutData = 0;         // bytes of sample data left out

  std::string Fmt() const {
    std::string f;
    Put16(f, format);
    Put16(f, channels);
    Put32(f, rate);
    // Follows the other fields unless overridden, so changing channels or bits keeps the header
    // consistent: 1 channel of 16 bits gives 2 bytes a frame, and at 22050 Hz 44100 bytes a
    // second.
    const std::uint16_t align = blockAlign >= 0 ? static_cast<std::uint16_t>(blockAlign)
                                                : static_cast<std::uint16_t>(channels * bits / 8);
    Put32(f, rate * align);
    Put16(f, align);
    Put16(f, bits);
    return f + fmtExtra;
  }
  std::string Bytes() const {
    std::string data;
    for (std::int16_t v : samples) Put16(data, static_cast<std::uint16_t>(v));
    std::string body = "WAVE";
    if (withFmt) body += Chunk("fmt ", Fmt());
    body += before;
    if (withData) {
      const auto size = dataSizeField >= 0 ? static_cast<std::uint32_t>(dataSizeField) : static_cast<std::uint32_t>(data.size());
      // The declared size and the bytes written vary independently. cutData must not exceed the
      // sample data, or the unsigned length wraps and nothing is cut.
      body += Chunk("data", data.substr(0, data.size() - static_cast<std::size_t>(cutData)), size);
    }
    return Chunk("RIFF", body);
  }
};

TEST(WavReader, ReadsMonoPcm) {
  const auto r = WavReader::Parse(Wav{}.Bytes(), "sounds/a.wav");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.clip->name, "sounds/a.wav");
  EXPECT_EQ(r.clip->sampleRate, 22050);
  ASSERT_EQ(r.clip->samples.size(), 4u);
  // Samples are divided by 32768: 16384 gives 0.5 and -32768 exactly -1, while 32767 lands just
  // under 1, hence the tolerance below.
  EXPECT_FLOAT_EQ(r.clip->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(r.clip->samples[2], -1.0f);
  EXPECT_NEAR(r.clip->samples[3], 1.0f, 1e-4f);
}

TEST(WavReader, MixesStereoDownAndSkipsOtherChunks) {
  Wav w;
  w.channels = 2;
  w.samples = {16384, 0, -16384, -16384};
  w.before = Chunk("LIST", "odd") + Chunk("fact", std::string(4, '\0'));  // odd size: padded
  w.fmtExtra = std::string(2, '\0');  // cbSize, as many writers add
  const auto r = WavReader::Parse(w.Bytes(), "s.wav");
  ASSERT_TRUE(r) << r.error;
  ASSERT_EQ(r.clip->samples.size(), 2u);
  // Each frame becomes the mean of its two channels: (0.5 + 0) / 2 = 0.25, then (-0.5 - 0.5) / 2 =
  // -0.5.
  EXPECT_FLOAT_EQ(r.clip->samples[0], 0.25f);
  EXPECT_FLOAT_EQ(r.clip->samples[1], -0.5f);
}

TEST(WavReader, ReadsExtensiblePcm) {
  Wav w;
  w.format = 0xFFFE;
  std::string ext;
  Put16(ext, 22);      // cbSize
  Put16(ext, 16);      // valid bits
  Put32(ext, 4);       // channel mask
  Put16(ext, 1);       // sub-format: PCM
  // Fills up the 16-byte sub-format identifier. This filler is expected to pass, so the two-byte
  // tag before it, at offset 2 + 2 + 4 = 8, is what tells PCM from float.
  ext += std::string(14, '\x01');
  w.fmtExtra = ext;
  EXPECT_TRUE(WavReader::Parse(w.Bytes(), "s.wav"));
  w.fmtExtra[8] = 3;  // sub-format: float
  EXPECT_FALSE(WavReader::Parse(w.Bytes(), "s.wav"));
}

TEST(WavReader, BadFilesGiveAClearError) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  auto with = [](auto change) {
    Wav w;
    change(w);
    return w.Bytes();
  };
  // Some cases adjust a second field to reach the intended check: surround gets 6 samples, one
  // whole frame, and the cut frame declares the 7 bytes it holds, so it does not count as
  // truncated. The junk chunk starts at 12 + 24 = 36, after the RIFF header and fmt; its size
  // added to the body offset 44 would wrap to 28 in 32 bits.
  const std::vector<Case> cases = {
      {"empty", "", "not a WAV file"},
      {"text", "hello, this is not a sound file", "not a WAV file"},
      {"other RIFF", Chunk("RIFF", "AVI " + Chunk("data", "xx")), "not a WAV file"},
      {"no fmt", with([](Wav& w) { w.withFmt = false; }), "no fmt chunk"},
      {"short fmt", Chunk("RIFF", "WAVE" + Chunk("fmt ", std::string(14, '\0'))), "fmt chunk too short (14 bytes)"},
      {"float", with([](Wav& w) { w.format = 3; }), "unsupported encoding (format tag 3)"},
      {"8-bit", with([](Wav& w) { w.bits = 8; }), "8-bit samples"},
      {"24-bit", with([](Wav& w) { w.bits = 24; }), "24-bit samples"},
      {"no channels", with([](Wav& w) { w.channels = 0; }), "0 channels"},
      {"surround", with([](Wav& w) { w.channels = 6; w.samples.resize(6); }), "6 channels"},
      {"rate 0", with([](Wav& w) { w.rate = 0; }), "sample rate 0"},
      {"bad block align", with([](Wav& w) { w.blockAlign = 3; }), "block align 3"},
      {"no data", with([](Wav& w) { w.withData = false; }), "no data chunk"},
      {"truncated data", with([](Wav& w) { w.dataSizeField = 1000; }),
       "data truncated: the header says 1000 bytes, the file holds 8"},
      {"cut in a frame", with([](Wav& w) { w.cutData = 1; w.dataSizeField = 7; }), "not a whole number of 2-byte frames"},
      {"no samples", with([](Wav& w) { w.samples.clear(); }), "no samples"},
      {"huge chunk", with([](Wav& w) { w.before = Chunk("junk", "", 0xFFFFFFF0u); }),
       "chunk 'junk' at byte 36 runs past the end of the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = WavReader::Parse(c.bytes, "sounds/bad.wav");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error.rfind("sounds/bad.wav: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

// A file cut off anywhere (a broken download, a full disk) is an error, never a crash.
TEST(WavReader, EveryTruncationIsAnError) {
  Wav w;
  w.before = Chunk("LIST", "info");
  // The data chunk comes last with an even 8 bytes, so the file ends on a sample byte, not on
  // padding, and losing just one byte already leaves the data short.
  const std::string full = w.Bytes();
  ASSERT_TRUE(WavReader::Parse(full, "s.wav"));
  for (std::size_t n = 0; n < full.size(); ++n) {
    const auto r = WavReader::Parse(std::string_view(full).substr(0, n), "s.wav");
    EXPECT_FALSE(r) << n;
    EXPECT_FALSE(r.error.empty()) << n;
  }
}

TEST(WavReader, LoadsFromTheAssetFolder) {
  TempAssetRoot root;
  root.Write("sounds/ok.wav", Wav{}.Bytes());
  root.Write("sounds/broken.wav", "RIFF");
  EXPECT_TRUE(WavReader::Load("sounds/ok"));
  const auto broken = WavReader::Load("sounds/broken");
  EXPECT_EQ(broken.error, "sounds/broken.wav: not a WAV file (no RIFF/WAVE header)");
  const auto missing = WavReader::Load("sounds/none");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error.rfind("sounds/none.wav: no such file", 0), 0u) << missing.error;
}

// The generated sounds: mono 22050 Hz, within full scale, effects starting and ending in
// silence (no click), the music loop joining up without a jump.
TEST(WavReader, ShippedSoundsAreCleanClips) {
  namespace fs = std::filesystem;
  // Counted so that an empty folder cannot pass; the total expected at the end has to follow each
  // sound added or removed.
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(CLINIC_ASSETS_DIR) / "sounds")) {
    if (e.path().extension() != ".wav") continue;
    ++files;
    const std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    const auto r = WavReader::Load("sounds/" + name);
    ASSERT_TRUE(r) << r.error;
    const auto& s = r.clip->samples;
    EXPECT_EQ(r.clip->sampleRate, 22050);
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 0.99f);
    if (name == "music_loop") {
      EXPECT_GE(r.clip->seconds(), 8.0);
      EXPECT_LE(r.clip->seconds(), 16.0);
      // A loop plays the first sample right after the last, so the step between these two is the
      // one heard at the seam.
      EXPECT_LT(std::fabs(s.back() - s.front()), 0.02f);
    } else {
      EXPECT_LE(r.clip->seconds(), 2.0);
      EXPECT_LT(std::fabs(s.front()), 0.01f);
      EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
  }
  EXPECT_EQ(files, 9);
}

}  // namespace
