#pragma once
// The frames that have a room scene of their own: steps that no content
// line gives. Every other frame with a row in tab_frame is shown by the
// plain room scene, which runs the frame's weather lines (rooms/PlainRoom.h),
// so a frame whose atmosphere is all it has of its own needs no entry here.
//
// To give a frame its own room scene: write rooms/<frame id>.cpp defining
//     std::unique_ptr<engine::Scene> vh::rooms::makeRoom_<frame id>();
// (a subclass of vh::rooms::WeatherRoom, or of vh::RoomScene for a frame
// without weather lines) and add X(<frame id>) to the list of its part of
// the house below.
#define VH_OWN_ROOMS(X)                                                                                              \
    VH_ROOMS_1_TO_10(X)                                                                                              \
    VH_ROOMS_11_TO_20(X)                                                                                             \
    VH_PUZZLES_11_TO_19(X)                                                                                           \
    VH_ROOMS_21_TO_27(X)                                                                                             \
    VH_PUZZLES_21_TO_25(X)                                                                                           \
    VH_PUZZLES_26_TO_28(X)                                                                                           \
    VH_RITUAL_AND_ENDING(X)

// Rooms 1 to 10: the grounds, the tunnel, the cellar and the ground floor.
#define VH_ROOMS_1_TO_10(X)                                                                                          \
    /* room 1 */ X(10000) X(10100) X(10200) X(10300) X(10400)                                                        \
    /* room 2 */ X(20000) X(20100) X(20200)                                                                          \
    /* room 3 */ X(30100)                                                                                            \
    /* room 5 */ X(50100) X(50500)                                                                                   \
    /* room 6 */ X(60000) X(60200) X(60300)                                                                          \
    /* room 7 */ X(70100) X(70200) X(70300)                                                                          \
    /* room 8 */ X(80100) X(80500)                                                                                   \
    /* room 9 */ X(90100)                                                                                            \
    /* room 10 */ X(100200) X(100300) X(100400)

// Rooms 11 to 20: their exploration frames.
#define VH_ROOMS_11_TO_20(X)                                                                                         \
    /* room 13 */ X(130000) X(130100)                                                                                \
    /* room 14 */ X(140000) X(140200) X(140300)                                                                      \
    /* room 15 */ X(150000) X(150100)                                                                                \
    /* room 18 */ X(180100)                                                                                          \
    /* room 20 */ X(200000) X(200200)

// The puzzle frames of rooms 11 to 19.
#define VH_PUZZLES_11_TO_19(X)                                                                                       \
    /* rooms 11, 12, 14 */ X(110100) X(110200) X(120100) X(140100)                                                   \
    /* room 17 */ X(170300)                                                                                          \
    /* room 18 */ X(180400) X(180500)                                                                                \
    /* room 19 */ X(190100)

// Rooms 21 to 27: their exploration frames.
#define VH_ROOMS_21_TO_27(X)                                                                                         \
    /* room 21 */ X(210100)                                                                                          \
    /* room 22 */ X(220100) X(220300)                                                                                \
    /* room 23 */ X(230100)                                                                                          \
    /* room 24 */ X(240100)                                                                                          \
    /* room 26 */ X(260000)                                                                                          \
    /* room 27 */ X(270200)

// The puzzle frames of rooms 21 to 25.
#define VH_PUZZLES_21_TO_25(X) X(210300) X(240200) X(240400) X(250100) X(250200) X(250400)

// The puzzle frames of rooms 26 to 28.
#define VH_PUZZLES_26_TO_28(X)                                                                                       \
    X(260100) X(260200) X(260300) X(270000) X(270100) X(270300) X(280100)

// The ritual, the ending and the flashback cinematics.
#define VH_RITUAL_AND_ENDING(X) X(280000) X(290000) X(300100) X(300200) X(300300) X(300400)
