// A page image's reply is the buffer PDFium drew into: posted as it is, its
// pixels at a 16-byte boundary (so the application can wrap them without a
// copy), every pixel written by the render.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/engine_fixtures.h"

namespace folvane::test {
namespace {

// What the post function saw of the one reply it was handed, before
// releasing it.
struct Seen {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::uintptr_t data = 0;
  std::int64_t length = 0;
  Bytes frame;
};

Seen& seen() {
  static Seen* s = new Seen;
  return *s;
}

bool look_and_release(std::int64_t, FolvanePostedBytes* message) {
  {
    std::lock_guard<std::mutex> lock(seen().mu);
    seen().data = reinterpret_cast<std::uintptr_t>(message->data);
    seen().length = message->length;
    seen().frame.assign(message->data, message->data + message->length);
    seen().done = true;
  }
  message->release(nullptr, message->owner);
  seen().cv.notify_one();
  return true;
}

TEST(RenderReply, PostedInPlaceWithAlignedPixels) {
  ASSERT_EQ(init().raw, (Bytes{0}));
  const u32 doc = opened(red_square_pdf()).handle;
  core().store_post_function(&look_and_release);
  for (const auto [width, height] : {std::pair<u32, u32>{61, 79}, {612, 792}, {1, 1}}) {
    seen().done = false;
    core().dispatch_async(kRender, CoreHarness::args(doc, u32{0}, width, height));
    std::unique_lock<std::mutex> lock(seen().mu);
    ASSERT_TRUE(seen().cv.wait_for(lock, std::chrono::seconds(60), [] { return seen().done; }));
    const std::size_t pixel_octets = std::size_t{width} * height * 4;
    ASSERT_EQ(seen().length, static_cast<std::int64_t>(13 + pixel_octets));
    EXPECT_EQ((seen().data + 13) % 16, 0u) << "pixels at a 16-byte boundary";
    const auto image = bridge::decode<PdfRendered>(seen().frame.data() + 1, seen().frame.size() - 1);
    EXPECT_EQ(seen().frame[0], 0);
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    ASSERT_EQ(image.pixels.size(), pixel_octets);
    // Opaque everywhere: white behind the page, red in the square.
    for (std::size_t i = 3; i < pixel_octets; i += 4) ASSERT_EQ(image.pixels[i], 255) << "pixel " << i / 4;
    if (width == 612) {
      EXPECT_EQ(pixel(image, 10, 10), (Rgba{255, 255, 255, 255}));
      EXPECT_EQ(pixel(image, 200, 792 - 200), (Rgba{255, 0, 0, 255}));
    }
  }
}

}  // namespace
}  // namespace folvane::test
