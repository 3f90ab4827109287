// The electric meter in the prison (room 3, view 1): a four-digit counter
// and a lever. Each tap on a digit's hotspot advances that digit; the digits
// are kept in the frame's progress record under "contatori", and when they
// read 9, 5, 7, 3 object 30102 marks the combination as right. A pull on the
// lever before everything is ready makes it spring back with a text; with
// everything ready the frame's rules act on it. A rule of this frame that
// switches the tunnel light on (20003 at 1) unlocks the achievement.
#include <array>
#include <memory>

#include "runtime/online/gn.h"
#include "engine/timer/Timer.h"
#include "rooms/RoomParts.h"
#include "runtime/core/GameGeneration.h"

namespace vh::rooms {
namespace {

constexpr int64_t kLever = 30101, kCodeFlag = 30102, kFirstDigit = 30105;
constexpr std::array<double, 4> kDigitX = {385, 463, 549, 631};
constexpr double kDigitY = 585;
constexpr std::array<char, 4> kCode = {'9', '5', '7', '3'};
constexpr engine::Ms kSpringBack = 500;

class Meter30100 : public RoomScene {
public:
    // The digits of a progress record: its "contatori" when it is a list of
    // four one-digit texts, else 0 0 0 0 (no record yet, or a damaged one).
    static std::array<char, 4> digitsOf(const nlohmann::json& record) {
        std::array<char, 4> d = {'0', '0', '0', '0'};
        auto it = record.find("contatori");
        if (it == record.end() || !it->is_array() || it->size() != 4) return d;
        std::array<char, 4> read{};
        for (size_t i = 0; i < 4; ++i) {
            const auto& v = (*it)[i];
            if (!v.is_string()) return d;
            const auto& s = v.get_ref<const std::string&>();
            if (s.size() != 1 || s[0] < '0' || s[0] > '9') return d;
            read[i] = s[0];
        }
        return read;
    }

private:
    void configure() override {
        actionCallback = [this](const engine::TouchEvent& e) { onTouch(e); };
    }

    void onState(ObjectId id, int state) override {
        if (id == 20003 && state == 1) unlockAchievement("contatore");
    }

    void onCreate(const engine::SceneEvent&) override {
        digits_ = digitsOf(frameParams);
        for (size_t i = 0; i < 4; ++i) {
            engine::TextOptions o;
            o.text = std::string(1, digits_[i]);
            o.bold = true;
            o.size = 44;
            o.width = 50;
            o.height = 50;
            o.align = engine::TextAlign::Center;
            texts_[i] = engine::Text::create(o);
            texts_[i]->fill = {0, 0, 0, 1};
            texts_[i]->x = kDigitX[i];
            texts_[i]->y = kDigitY;
            layer0->insert(texts_[i]);
        }
    }

    void onTouch(const engine::TouchEvent& e) {
        if (e.phase != engine::TouchPhase::Ended) return;
        auto* spot = dynamic_cast<Hotspot*>(e.target);
        if (!spot) return;
        auto& db = vhdb();
        if (spot->id == kLever) {
            const auto lever = db.getOggettoStato(kLever);
            if (lever == 2) {
                const bool ready = db.getOggettoStato(kCodeFlag) == 1 && db.getOggettoStato(30103).value_or(0) != 0 &&
                                   db.getOggettoStato(30104) == 2;
                if (!ready) springBack();
                return;
            }
            if (lever == 1) setState(kLever, 2);
            return;
        }
        if (spot->id >= kFirstDigit && spot->id < kFirstDigit + 4) incrementaContatore(static_cast<size_t>(spot->id - kFirstDigit));
    }

    // The lever goes down and, 500 ms later, back to rest with the up sound.
    // The rest state and the sound land even when the player has left
    // meanwhile (the frame shown then stays as it is); while this frame is
    // shown, the write redraws it.
    void springBack() {
        gameUI().showText("11;12");
        gameUI().playAudio("trg_03_leva_down");
        setState(kLever, 4);
        afterFrame(kSpringBack, [](GameStateWriter& w) {
            w.setState(kLever, 2);
            w.playSound("trg_03_leva_up");
        });
    }

    void incrementaContatore(size_t digit) {
        char& d = digits_[digit];
        d = d == '9' ? '0' : static_cast<char>(d + 1);
        texts_[digit]->setText(std::string(1, d));
        nlohmann::json list = nlohmann::json::array();
        for (char c : digits_) list.push_back(std::string(1, c));
        frameParams["contatori"] = list;
        vhdb().setFrameParams(30100, frameParams);
        setState(kCodeFlag, digits_ == kCode ? 1 : 0);
    }

    std::array<char, 4> digits_{};
    std::array<std::shared_ptr<engine::Text>, 4> texts_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeRoom_30100() { return std::make_unique<Meter30100>(); }

}  // namespace vh::rooms
