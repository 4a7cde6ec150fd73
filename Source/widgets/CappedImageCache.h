#pragma once

#include <juce_graphics/juce_graphics.h>

#include <limits>
#include <map>

namespace KV
{
    // Images made once per key (usually a pixel size) and kept until the cache reaches its cap,
    // when it is emptied whole before the next image goes in: memory stays bounded, and the sizes
    // a window actually shows are made again at most once after each emptying.
    template <typename Key>
    class CappedImageCache
    {
    public:
        static constexpr size_t kUncapped = std::numeric_limits<size_t>::max();

        explicit CappedImageCache (size_t capToUse) noexcept : cap (capToUse) {}

        // The image of the key, made by `make` when the cache holds none.
        template <typename Make>
        juce::Image get (const Key& key, Make&& make)
        {
            if (const auto found = images.find (key); found != images.end())
                return found->second;

            if (images.size() >= cap)
                images.clear();
            return images.emplace (key, make()).first->second;
        }

        bool contains (const Key& key) const { return images.count (key) > 0; }
        size_t size() const noexcept { return images.size(); }
        size_t capacity() const noexcept { return cap; }

    private:
        std::map<Key, juce::Image> images;
        size_t cap;
    };
}
