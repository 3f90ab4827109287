// Sprites: frame sequences advanced by the loop clock.
#include "engine/display/DisplayFixture.h"

using namespace displaytest;
using engine::SpriteSequence;

namespace {

// Frames and sequence positions both count from 1 here. The sheet holds four 16-pixel cells, the
// fourth of them trimmed, and a sequence's time is shared evenly among its frames.
class Sprites : public DisplayTest {
protected:
    void SetUp() override {
        SDL_Surface* s = newSurface(64, 16);
        for (int i = 0; i < 4; ++i) fillRect(s, i * 16, 0, 16, 16, RGBA{i * 60, 0, 0, 255});
        auto tex = engine::Texture::fromSurface(s);
        SDL_FreeSurface(s);
        std::vector<engine::SheetFrame> frames;
        for (int i = 0; i < 3; ++i) frames.push_back({i * 16, 0, 16, 16});
        // A trimmed frame: 16 x 16 at (4, 4) of a 24 x 24 canvas.
        frames.push_back({48, 0, 16, 16, true, 4, 4, 24, 24});
        sheet = engine::ImageSheet::create(tex, frames);
    }
    std::shared_ptr<engine::Sprite> make(std::vector<SpriteSequence> seqs) {
        auto sp = engine::Sprite::create(sheet, std::move(seqs));
        if (sp) stage().insert(sp);
        return sp;
    }
    std::shared_ptr<engine::ImageSheet> sheet;
};

}  // namespace

TEST_F(Sprites, EndlessSequenceCyclesOnTheLoopClock) {
    auto sp = make({{"beat", {1, 2, 3}, 300, 0}});
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->sequence(), "beat");
    EXPECT_EQ(sp->frame(), 1);
    EXPECT_FALSE(sp->isPlaying());
    loop.step(500);
    EXPECT_EQ(sp->frame(), 1);  // not playing yet
    sp->play();
    // 300 ms over three frames gives 100 ms each, and the seventh entry shows the wrap back to the
    // first. The step of 0 runs a loop frame without moving time on.
    const int expected[] = {1, 2, 3, 1, 2, 3, 1};
    for (int f : expected) {
        loop.step(0);
        EXPECT_EQ(sp->frame(), f);
        EXPECT_EQ(sp->frameIndex(), f);
        loop.step(100);
    }
}

TEST_F(Sprites, LoopCountStopsOnTheLastFrame) {
    auto sp = make({{"twice", {1, 2}, 200, 2}});
    sp->play();
    // Two frames in 200 ms last 100 ms each, so 350 ms is 150 ms into the second loop. The next
    // 100 ms pass the end at 400 ms.
    loop.step(350);
    EXPECT_EQ(sp->frame(), 2);  // second loop, second frame
    EXPECT_TRUE(sp->isPlaying());
    loop.step(100);
    EXPECT_FALSE(sp->isPlaying());
    EXPECT_EQ(sp->frame(), 2);
    loop.step(1000);
    EXPECT_EQ(sp->frame(), 2);
    sp->play();  // an ended sequence starts over
    loop.step(0);
    EXPECT_EQ(sp->frame(), 1);
}

TEST_F(Sprites, PauseSetFrameAndSequences) {
    auto sp = make({{"a", {1, 2, 3}, 300, 0}, {"b", {3, 2}, 100, 0}});
    sp->play();
    loop.step(150);
    EXPECT_EQ(sp->frame(), 2);
    sp->pause();
    loop.step(500);
    EXPECT_EQ(sp->frame(), 2);
    sp->play();  // resumes where it stood
    // The 500 ms spent paused don't count: 150 + 60 = 210 ms, which is in the third frame.
    loop.step(60);
    EXPECT_EQ(sp->frame(), 3);
    sp->setFrame(1);
    EXPECT_EQ(sp->frame(), 1);
    loop.step(100);
    EXPECT_EQ(sp->frame(), 2);
    sp->setSequence("b");
    EXPECT_FALSE(sp->isPlaying());
    // frame() is the position within the sequence, while frameIndex() is the sheet frame it shows:
    // position 1 of "b" is sheet frame 3.
    EXPECT_EQ(sp->frameIndex(), 3);
    sp->play();
    loop.step(50);
    EXPECT_EQ(sp->frameIndex(), 2);
    sp->setSequence("missing");
    EXPECT_EQ(sp->sequence(), "b");
}

TEST_F(Sprites, TrimmedFramesKeepThePlacementRule) {
    auto sp = make({{"t", {1, 4}, 200, 0}});
    sp->x = 100;
    sp->y = 100;
    auto b = sp->contentBounds();
    EXPECT_DOUBLE_EQ(b.xMin, 92);  // untrimmed 16 x 16 centred
    // Position 2 is sheet frame 4. Its canvas spans 88..112, so the picture at offset 4 spans
    // 92..108.
    sp->setFrame(2);
    b = sp->contentBounds();       // canvas 24 x 24 centred, picture at (4, 4)
    EXPECT_DOUBLE_EQ(b.xMin, 92);
    EXPECT_DOUBLE_EQ(b.yMin, 92);
    EXPECT_DOUBLE_EQ(b.xMax, 108);
}

TEST_F(Sprites, BadSequencesGiveNoSprite) {
    // The sheet has four frames, so 9 is out of range.
    EXPECT_EQ(engine::Sprite::create(sheet, {{"bad", {1, 9}, 100, 0}}), nullptr);
    EXPECT_EQ(engine::Sprite::create(sheet, {{"none", {}, 100, 0}}), nullptr);
    EXPECT_EQ(engine::Sprite::create(nullptr, {}), nullptr);
    auto all = engine::Sprite::create(sheet, {});  // no sequence: every frame in order
    ASSERT_TRUE(all);
    all->play();
    loop.step(260);
    EXPECT_EQ(all->frame(), 2);
}

TEST_F(Sprites, RemovedSpriteStopsAdvancing) {
    auto sp = make({{"a", {1, 2, 3}, 300, 0}});
    sp->play();
    loop.step(50);
    sp->removeSelf();
    // Had it gone on, 250 ms would show frame 3.
    loop.step(200);
    EXPECT_EQ(sp->frame(), 1);
}
