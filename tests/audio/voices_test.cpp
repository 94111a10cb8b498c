// The voice clips: the committed recordings against the catalogue, the tables
// from worlds to calls, decoding once and playing with the fallback player.
#include "audio/voices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_fixtures.h"

namespace game {
namespace {

using testing::AudioGraph;
using testing::recordedAudio;
using testing::SoundTest;
using testing::START_TIME;

// Found from this source file's own path, two directories up, so the source tree must be present
// when the test runs. If the compiler was given a relative path, it is resolved against the
// working directory.
const std::filesystem::path CLIP_DIR =
    std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "page" / "audio" / "voices";

// Little-endian, low byte first: 22 56 00 00 in hex is 0x5622, or 22050. The top byte is widened
// to unsigned before its shift because 128 or more shifted by 24 does not fit an int. There is no
// bounds check; the caller makes sure that the header is there.
uint32_t le32(const std::vector<unsigned char>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// The result is unsigned, which suits header fields; samples have to be cast to int16_t to get
// their sign back.
uint16_t le16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

TEST(VoiceClips, EveryClipIsACanonicalMonoWaveOfItsRolesLength) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(CLIP_DIR))
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  // A directory is listed in no particular order. The two-digit prefixes make text order equal
  // catalogue order, so files[i] belongs to VOICE_CLIPS[i].
  std::sort(files.begin(), files.end());
  // Has to stop the test on a mismatch, since the loop below indexes files up to the catalogue's
  // count.
  ASSERT_EQ(files.size(), static_cast<std::size_t>(VOICE_CLIP_COUNT));
  for (int i = 0; i < VOICE_CLIP_COUNT; ++i) {
    const auto& file = files[i];
    SCOPED_TRACE(file.filename().string());
    // Named by catalogue position, which is the order the page keeps them in.
    EXPECT_EQ(std::stoi(file.filename().string().substr(0, 2)), i);
    std::ifstream in(file, std::ios::binary);
    // The empty braces make an end-of-stream iterator, so the whole file is read.
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    // 44 bytes is the length of the canonical header. Requiring more guards the fixed offsets read
    // below and rules out a clip without samples.
    ASSERT_GT(b.size(), 44u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    // A RIFF size does not count the tag and the size field themselves, hence the 8.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(le32(b, 16), 16u);     // the plain PCM format chunk
    EXPECT_EQ(le16(b, 20), 1);       // PCM
    EXPECT_EQ(le16(b, 22), 1);       // mono
    EXPECT_EQ(le32(b, 24), 22050u);  // samples per second
    EXPECT_EQ(le32(b, 28), 44100u);  // bytes per second
    EXPECT_EQ(le16(b, 32), 2);       // block align
    EXPECT_EQ(le16(b, 34), 16);      // bits per sample
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    // The samples must run to the very end of the file, which leaves no room for extra chunks
    // after them.
    EXPECT_EQ(le32(b, 40), b.size() - 44);
    // 22050 samples of two bytes make 44100 bytes a second, so 88200 bytes of samples last 2 s.
    const double seconds = (b.size() - 44) / 44100.0;
    EXPECT_GE(seconds, VOICE_CLIPS[i].minSeconds);
    EXPECT_LE(seconds, VOICE_CLIPS[i].maxSeconds);
    // Speech, not silence: some samples come near full scale.
    int peak = 0;
    // Starts after the header and takes one 16-bit sample at a time; k + 1 keeps an odd last byte
    // from being read past. Samples are widened to int before abs, so -32768 gives 32768.
    for (std::size_t k = 44; k + 1 < b.size(); k += 2)
      peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(le16(b, k)))));
    // About a quarter of the 16-bit full scale of 32767.
    EXPECT_GT(peak, 8000);
  }
}

TEST(VoiceClips, EveryWorldHasAMissionCallOrTheGenericOne) {
  struct Row {
    WorldId world;
    int mission, warp;
    const char* name;
  };
  // The numbers follow no single formula: for Mercury to Neptune the warp call lies 8 after the
  // mission call, while for the other worlds it comes just before it. That is why they are written
  // out.
  const Row rows[] = {
      {WorldId::Mercury, 4, 12, "Mercury"},
      {WorldId::Venus, 5, 13, "Venus"},
      {WorldId::Earth, 6, 14, "Earth"},
      {WorldId::Mars, 7, 15, "Mars"},
      {WorldId::Jupiter, 8, 16, "Jupiter"},
      {WorldId::Saturn, 9, 17, "Saturn"},
      {WorldId::Uranus, 10, 18, "Uranus"},
      {WorldId::Neptune, 11, 19, "Neptune"},
      {WorldId::Centauri, 22, 21, "Alpha Centauri"},
      {WorldId::Moon, 24, 23, "The Moon"},
      {WorldId::Io, 26, 25, "Io"},
      {WorldId::Europa, 28, 27, "Europa"},
      {WorldId::Ganymede, 30, 29, "Ganymede"},
      {WorldId::Callisto, 32, 31, "Callisto"},
      {WorldId::Titan, 34, 33, "Titan"},
      {WorldId::Enceladus, 36, 35, "Enceladus"},
      {WorldId::Triton, 38, 37, "Triton"},
      {WorldId::Pluto, 40, 39, "Pluto"},
  };
  // Ties the table to the enumeration: a world added before Centauri fails here until it gets a
  // row of its own.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(WorldId::Centauri) + 1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(missionVoiceIndex(r.world), r.mission);
    // The role is checked as well as the index, so a catalogue whose clips were reordered fails
    // even if the lookup still returns the old number.
    EXPECT_EQ(VOICE_CLIPS[r.mission].role, VoiceRole::Mission);
    EXPECT_EQ(warpVoiceIndex(r.world), r.warp);
    EXPECT_EQ(VOICE_CLIPS[r.warp].role, VoiceRole::Warp);
    EXPECT_EQ(warpPlanetName(r.world), r.name);
  }
  // A world the catalogue has no call for gets the generic one.
  EXPECT_EQ(missionVoiceIndex(static_cast<WorldId>(200)), GENERIC_MISSION_VOICE);
  EXPECT_EQ(VOICE_CLIPS[GENERIC_MISSION_VOICE].role, VoiceRole::GenericMission);
  EXPECT_EQ(VOICE_CLIPS[DEATH_SEQUENCE_VOICE].role, VoiceRole::Destruction);
  // The clips run in spoken order, so 3 is clip 0 and 1 is clip 2. A number without a clip gives
  // -1, which must not be used as an index.
  EXPECT_EQ(countdownVoice(3), 0);
  EXPECT_EQ(countdownVoice(2), 1);
  EXPECT_EQ(countdownVoice(1), 2);
  EXPECT_EQ(countdownVoice(4), -1);
}

TEST_F(SoundTest, VoicesDecodeOncePerPageAndNotBeforeThereIsAContext) {
  Game g = testing::openField();
  prepareVoices(g);
  updateSound(g);
  // Without a context, neither the request nor the update that follows may send the host anything.
  EXPECT_TRUE(audio().commands.empty());
  ASSERT_TRUE(initAudio(g));
  // Asked for twice on purpose: the count below must still be one decode for each clip.
  prepareVoices(g);
  prepareVoices(g);
  updateSound(g);
  const AudioGraph graph = recordedAudio();
  ASSERT_EQ(graph.decodes.size(), static_cast<std::size_t>(VOICE_CLIP_COUNT));
  for (int i = 0; i < VOICE_CLIP_COUNT; ++i) {
    // Each entry pairs the buffer with the catalogue index decoded into it, and the order is the
    // catalogue's.
    EXPECT_EQ(graph.decodes[i].second, i);
    EXPECT_EQ(graph.decodes[i].first, g.page.audio.voices.buffers[i]);
  }
}

TEST_F(SoundTest, ADecodedClipPlaysThroughTheMasterAndAnUndecodedOneThroughTheFallback) {
  auto g = playing();
  prepareVoices(*g);
  updateSound(*g);
  // Marks this one buffer as decoded in the fake host; the others stay pending, which is what
  // sends clip 7 to the fallback below.
  audio().ready.insert(g->page.audio.voices.buffers[6]);  // only Earth's call has decoded

  NodeId from = g->page.audio.nextNode;
  playVoice(*g, 6);
  playVoice(*g, 7);  // Mars: still decoding, so the media element plays it
  frameAfter(*g, .01);
  AudioGraph graph = recordedAudio();
  std::vector<NodeId> sources = graph.made(AudioOp::BufferSource, from);
  ASSERT_EQ(sources.size(), 1u);
  const NodeId earth = sources[0];
  EXPECT_EQ(graph.at(earth).buffer, g->page.audio.voices.buffers[6]);
  // The clip starts at the clock of the frame that follows the request, .01 s on.
  EXPECT_NEAR(graph.at(earth).starts.at(0), START_TIME + .01, 1e-12);
  // The route is source, gain, master. The gain holds the clip's level of .83, while the fallback
  // player gets its own volume, .7.
  const NodeId level = graph.at(earth).outputs.at(0);
  EXPECT_DOUBLE_EQ(graph.at(level).initialValue(AudioParam::Gain), .83);
  EXPECT_EQ(graph.at(level).outputs, std::vector<NodeId>{g->page.audio.master});
  ASSERT_EQ(graph.clipPlays.size(), 1u);
  EXPECT_EQ(graph.clipPlays[0], (std::pair<int, double>{7, .7}));

  // The destruction call cuts off the call still sounding from its buffer.
  audio().ready.insert(g->page.audio.voices.buffers[DEATH_SEQUENCE_VOICE]);
  from = g->page.audio.nextNode;
  playVoice(*g, DEATH_SEQUENCE_VOICE);
  frameAfter(*g, .5);
  graph = recordedAudio();
  // The clock has moved by .01 and then .5 s. Comparing the whole list also proves that the
  // earlier call was stopped just once.
  EXPECT_EQ(graph.at(earth).stops, std::vector<double>{START_TIME + .51});
  sources = graph.made(AudioOp::BufferSource, from);
  // Counted from the new bookmark, so the earlier call's source is not among them.
  ASSERT_EQ(sources.size(), 1u);
  EXPECT_EQ(graph.at(sources[0]).buffer, g->page.audio.voices.buffers[DEATH_SEQUENCE_VOICE]);
}

TEST_F(SoundTest, VoicesAreSilentWhileMutedOrSuspended) {
  for (const bool muted : {true, false}) {
    // Each pass starts from a fresh host, so the suspended case does not inherit the mute of the
    // first.
    fakehost::reset();
    auto g = playing();
    if (muted)
      toggleMute(*g);
    else
      audio().state = 1;
    const NodeId from = g->page.audio.nextNode;
    playVoice(*g, 3);
    frameAfter(*g, .01);
    const AudioGraph graph = recordedAudio();
    // Both routes are checked, since a call kept from the buffer player could still slip out
    // through the fallback.
    EXPECT_TRUE(graph.made(AudioOp::BufferSource, from).empty());
    EXPECT_TRUE(graph.clipPlays.empty());
  }
}

}  // namespace
}  // namespace game
