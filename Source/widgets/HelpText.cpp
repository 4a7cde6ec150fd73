/*
 * Parses the embedded JSON once into a hash map, on the first lookup of a non-empty key, and
 * answers that lookup and the later ones from the map.
 */
#include "widgets/HelpText.h"

#include "BinaryData.h"

#include <unordered_map>

namespace HelpText
{
    namespace
    {
        using HelpMap = std::unordered_map<juce::String, juce::String>;

        HelpMap buildMap()
        {
            HelpMap map;
            const auto help = juce::JSON::parse (juce::String::fromUTF8 (BinaryData::help_json, BinaryData::help_jsonSize));
            // Text that does not parse to a JSON object leaves the map empty, so each lookup then
            // returns an empty string.
            if (auto* object = help.getDynamicObject())
                for (const auto& member : object->getProperties())
                    if (member.name.toString() != "_comment")
                        map.emplace (member.name.toString(), member.value.toString());
            return map;
        }

        const HelpMap& getMap()
        {
            static const HelpMap map = buildMap();
            return map;
        }
    }

    juce::String lookup (juce::StringRef key)
    {
        if (key.isEmpty())
            return {};

        const auto& map = getMap();
        const auto found = map.find (juce::String (key));
        return found != map.end() ? found->second : juce::String();
    }
}
