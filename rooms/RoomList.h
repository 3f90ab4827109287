#pragma once
// The frames that have a room scene of their own. Every other frame with a
// row in tab_frame is shown by the plain room scene.
//
// To give a frame its own room scene: write rooms/<frame id>.cpp defining
//     std::unique_ptr<engine::Scene> vh::rooms::makeRoom_<frame id>();
// (a subclass of vh::RoomScene that hands its steps to VHScene) and add
// X(<frame id>) to the list below.
#define VH_OWN_ROOMS(X) /* X(10000) X(10100) ... */ \
    X(10400)                                   \
    X(70200)                                   \
    X(100200)                                  \
    X(100400)                                  \
    X(50100)                                   \
    X(50500)                                   \
    X(70300)                                   \
    X(80100)                                   \
    X(90100)
