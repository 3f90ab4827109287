#pragma once
// The game's content as written in content/ and TP/: frames, objects, tap
// rules, texts, items, the list of named pictures and sounds, and the sheet
// catalogue. Every record remembers the file and line it came from, so that
// the content check can point at it.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/effects/WeatherLines.h"

namespace content {

struct SrcPos {
    std::string file;
    int line = 0;
    std::string str() const { return file + ":" + std::to_string(line); }
};

// A problem found while reading or checking content.
struct Problem {
    SrcPos pos;
    std::string message;
};

struct Frame {
    int id = 0;
    std::string grafica;     // background picture name
    std::string title;       // short title painted on the placeholder
    std::string mood = "interior";  // palette of the placeholder: exterior, interior, cellar, crypt, puzzle, cinematic
    std::string testo;       // first-visit text list
    std::string soundtrack;  // tracks joined by ","
    double volume = 1;
    int back = 0;
    SrcPos pos;
};

// How an object looks (and where its hotspot lies) in one state.
struct Look {
    int state = 0;
    std::string grafica;  // sheet frame name, empty for none
    int x = 0, y = 0, w = 0, h = 0;
    SrcPos pos;
};

struct Object {
    int id = 0;
    int frame = 0;
    int state = 0;  // initial state
    std::string name;
    std::vector<Look> looks;
    SrcPos pos;
    const Look* look(int s) const {
        for (const auto& l : looks)
            if (l.state == s) return &l;
        return nullptr;
    }
};

// One tap rule row (a row of tab_stati without its look columns).
struct Rule {
    int objectId = 0;
    int state = 0;
    std::string richiedeStato, richiedeItem, conTesto, conTestoEasy, conAudio;
    double volume = 1;
    std::string setStato, setItem;
    std::optional<std::string> addPagine;
    std::string vaiFrame;
    SrcPos pos;
};

struct Text {
    int id = 0;
    double durata = 0;  // 0: worked out from the length
    std::map<std::string, std::string> lang;
    SrcPos pos;
};

struct Item {
    std::string key;
    std::string pickup;       // text id list
    std::string description;  // text id
    std::string label;        // what the placeholder icon says
    SrcPos pos;
};

// A picture or a sound that the game's code names, with the recipe of its placeholder.
struct Asset {
    bool sound = false;
    std::string path;  // pictures: path in the resource folder; sounds: the sound name
    int w = 0, h = 0;  // pictures only
    double seconds = 0;  // sounds only
    std::string recipe;
    std::vector<std::string> args;  // free words after the recipe
    std::map<std::string, std::string> opts;  // key=value words after the recipe
    SrcPos pos;
};

// One sheet frame as the catalogue states it.
struct SheetFrameSpec {
    std::string name;
    std::optional<std::pair<int, int>> size;   // width, height
    std::optional<std::pair<int, int>> place;  // sourceX, sourceY
    std::pair<int, int> canvas{1280, 800};     // sourceWidth, sourceHeight
    bool untrimmed = false;                    // no source fields
    std::optional<std::pair<int, int>> at;     // fixed atlas position
    std::string same;                          // shares the rectangle of this frame
    SrcPos pos;
};

// A frame's weather line of a room file (runtime/effects/WeatherLines.h),
// as read: its words joined by one blank, and what they say.
struct WeatherSource {
    SrcPos pos;
    std::string text;
    vh::weather::Line line;
};

struct SheetSpec {
    std::string id;  // "10000", "menu", "minigame/10400_tessere_cancello/10400"
    int w = 0, h = 0;
    std::vector<SheetFrameSpec> frames;
    SrcPos pos;
    // Path of the descriptor file in the source tree and in the resource folder.
    std::string jsonPath() const;
    std::string pngPath() const;
};

struct Content {
    std::string root;  // source tree
    std::vector<Frame> frames;
    std::vector<Object> objects;
    std::vector<Rule> rules;  // storage order
    std::vector<WeatherSource> weather;  // the frames' weather lines, in the order read
    std::vector<Text> texts;
    std::vector<Item> items;
    std::vector<Asset> assets;
    std::vector<SheetSpec> sheets;
    std::vector<std::pair<int, SrcPos>> codeFrames;  // frames that code goes to by name
    std::vector<std::string> languages;              // installed language codes, in table order
    std::vector<Problem> problems;                   // reading problems

    const Frame* frame(int id) const;
    const Object* object(int id) const;
    const Text* text(int id) const;
    const Item* item(const std::string& key) const;
    const Asset* sound(const std::string& name) const;
    const SheetSpec* sheet(const std::string& id) const;
    std::vector<const Object*> objectsOf(int frameId) const;
    // The rule rows as stored: the written rules plus a look row for every state
    // that has a look and no rule, in object order.
    std::vector<Rule> storedRules() const;
};

// All twelve language codes of the text table, in its key order.
extern const std::vector<std::string> kLanguages;

// Reads the whole source tree. Problems go into Content::problems.
Content load(const std::string& root);

// Small helpers shared by the tools.
std::vector<std::string> splitKeep(const std::string& text, char sep);  // the game's split rule
std::string trim(const std::string& s);
bool parseInt(const std::string& s, int& out);
bool parseDouble(const std::string& s, double& out);
std::string readFile(const std::string& path, bool* ok = nullptr);
bool writeFileAtomic(const std::string& path, const std::string& data);

}  // namespace content
