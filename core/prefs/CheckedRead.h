#pragma once
// Reads for values the game spends or indexes with. A store that was damaged,
// edited by hand or written by another version can hold a key of the wrong
// type or a number the game cannot use (a negative balance, a bike that no
// longer exists). These reads treat such a value as the default and log one
// warning naming the key, so a bad file never turns into a free purchase, a
// negative balance or an index past the end of a list. The stored value is
// left as it is: the next ordinary write replaces it.
#include <string>
#include <string_view>

namespace openride::prefs {

/// What a key holds, as far as the typed reads can tell.
enum class StoredKind { Missing, Int, Float, String };
StoredKind storedKind(std::string_view key);

/// The int under `key` when it is an int in [minValue, maxValue]; otherwise
/// `defaultValue` (silently when the key is missing, with a warning when it
/// holds another type or a number out of range).
int readIntInRange(std::string_view key, int defaultValue, int minValue, int maxValue);

/// The int under `key` as an index into a list of `count` items: 0 up to
/// count - 1, else `defaultValue` as readIntInRange says.
int readIndex(std::string_view key, int count, int defaultValue = 0);

/// The string under `key`, or `defaultValue` (with a warning when the key
/// holds a number).
std::string readText(std::string_view key, std::string_view defaultValue = {});

}  // namespace openride::prefs
