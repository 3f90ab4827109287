#pragma once
// A puzzle board of pieces that each stand at one of `steps` positions and
// move one position forward per touch, the last position wrapping to the
// first: wheels turned by a fixed angle, tiles turned a quarter, friezes
// switched on and off (two positions).
//
// The board is a value: every game and every visit builds its own from the
// saved record or from a copy of the start configuration, so no play can
// change the start configuration another game begins from.
//
// Positions are whole numbers 0 .. steps-1. A saved list is taken only when
// it has the board's length and every entry is a whole number in range
// (read() returns nothing otherwise, and the caller falls back to the start
// configuration): a damaged record never puts a piece out of its positions.
#include <cstddef>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace vh::minigame {

class CyclicBoard {
public:
    // `start` and `solution` must have the same length and hold positions in
    // range; otherwise the board is empty and solved() is false.
    CyclicBoard(int steps, std::vector<int> start, std::vector<int> solution);

    int steps() const { return steps_; }
    std::size_t size() const { return values_.size(); }
    const std::vector<int>& values() const { return values_; }
    // Position of piece i (0-based); 0 for an index out of range.
    int value(std::size_t i) const { return i < values_.size() ? values_[i] : 0; }
    const std::vector<int>& solution() const { return solution_; }

    // Moves piece i one position forward (wrapping). False, and no change,
    // for an index out of range.
    bool turn(std::size_t i);
    // Whether every piece stands at its solution position.
    bool solved() const;
    // Replaces the positions with a list of the same length in range; false
    // (and no change) otherwise.
    bool set(const std::vector<int>& values);

    // A saved list read as positions: the whole numbers of `saved`, each
    // divided by `unit` (a saved angle in degrees read with unit 60 gives
    // the sixth turns). Nothing when the list has another length, an entry
    // is not a whole multiple of `unit`, or a position is out of range.
    std::optional<std::vector<int>> read(const nlohmann::json& saved, int unit = 1) const;
    // The positions times `unit`, as saved.
    nlohmann::json write(int unit = 1) const;

private:
    bool valid(const std::vector<int>& v) const;
    int steps_;
    std::vector<int> values_;
    std::vector<int> solution_;
};

}  // namespace vh::minigame
