/*
 * Keeps keys and paths in one ordered list and prints it as the table's text. The constructor puts
 * the base entry in front and Add appends behind it, so the order of the calls becomes the order
 * of the lines. Path searches the same list, which keeps its answers equal to what Text writes.
 */
#include "tools/gamedata/LogicInfoWriter.h"

LogicInfoWriter::LogicInfoWriter(std::string baseKey, std::string basePath) {
    m_Entries.emplace_back(std::move(baseKey), std::move(basePath));
}

void LogicInfoWriter::Add(const std::string& key, const std::string& path) {
    m_Entries.emplace_back(key, path);
}

std::string LogicInfoWriter::Text() const {
    std::string text;
    for (const auto& [key, path] : m_Entries) {
        text += key + " " + path + "\r\n";
    }
    return text + "end\r\n";
}

std::string LogicInfoWriter::Path(const std::string& key) const {
    for (const auto& [name, path] : m_Entries) {
        // The first match wins: for a key added twice this gives the earlier path, while Text
        // prints both lines.
        if (name == key) {
            return path;
        }
    }
    return {};
}

LogicInfoWriter demoLogicInfo() {
    LogicInfoWriter info("MainDirectory", "data\\");
    // The first pair lies below the base directory; nothing reads this key.
    info.Add("WeatherFile", "weather.txt");
    // A new key belongs after the first Add, since whichever key is added first is the one
    // resolved below the base directory.
    info.Add("ActionsDirectory", "actions\\");
    info.Add("BallManager", "world\\balls.dat");
    info.Add("ChatBDictionary", "chat\\basic.txt");
    info.Add("ChatEDictionary", "chat\\extended.txt");
    info.Add("ChatEEDictionary", "chat\\extra.txt");
    info.Add("ChatMainDirectory", "chat\\");
    info.Add("ChatSuggestDictionaryTemp", "chat\\suggest.dat");
    info.Add("CreaturesDirectory", "creatures\\");
    info.Add("CreaturesInfo", "creatures\\creatures.txt");
    info.Add("FXDirectory", "fx\\");
    info.Add("IconsDirectory", "icons\\");
    info.Add("ModelPresetsDirectory", "presets\\models\\");
    info.Add("ModelPresetsInfo", "presets\\models.txt");
    info.Add("OrselDataDirectory", "orsel\\");
    // The path must end in four characters and a four-character extension, because raceFilePath
    // overwrites the xxxx by its distance from the end.
    info.Add("RaceDirectory", "races\\racexxxx.rac");
    info.Add("RaceMeshes", "races\\meshes.txt");
    info.Add("SkillsDirectory", "skills\\");
    info.Add("SkillsInfo", "skills\\skills.cnt");
    info.Add("SubSkillsDirectory", "subskills\\");
    info.Add("SubSkillsInfo", "subskills\\subskills.cnt");
    info.Add("TexturesDirectory", "textures\\");
    info.Add("ThingInfo", "presets\\things.txt");
    info.Add("ThingPresetsDirectory", "presets\\things\\");
    return info;
}
