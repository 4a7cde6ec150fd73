#include "widgets/HelpText.h"

#include "BinaryData.h"

#include <cstring>
#include <unordered_map>

namespace HelpText
{
    namespace
    {
        using HelpMap = std::unordered_map<juce::String, juce::String>;

        juce::var parsedHelpFile()
        {
            for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            {
                if (std::strcmp (BinaryData::originalFilenames[i], "help.json") != 0)
                    continue;

                int size = 0;
                const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
                if (data == nullptr || size <= 0)
                    return {};
                return juce::JSON::parse (juce::String::fromUTF8 (data, size));
            }
            return {};
        }

        HelpMap buildMap()
        {
            HelpMap map;
            const auto help = parsedHelpFile();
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
