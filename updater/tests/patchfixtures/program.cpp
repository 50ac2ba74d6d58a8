// A program built twice for the patch tests, the second time (REBUILT) with
// a few functions changed, as a release changes a program: most of the
// file, the statically linked library above all, stays as it was, but code
// and data after the changes move.

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string describe(const std::map<std::string, int> &counts)
{
    std::ostringstream text;
    for (const auto &[word, count] : counts)
        text << word << ": " << count << '\n';
#ifdef REBUILT
    text << counts.size() << " different words\n";
#endif
    return text.str();
}

std::map<std::string, int> countWords(std::istream &input)
{
    std::map<std::string, int> counts;
    std::string word;
    while (input >> word) {
#ifdef REBUILT
        std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
#endif
        ++counts[word];
    }
    return counts;
}

std::vector<std::string> longest(const std::map<std::string, int> &counts, std::size_t how_many)
{
    std::vector<std::string> words;
    for (const auto &entry : counts)
        words.push_back(entry.first);
    std::sort(words.begin(), words.end(), [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    words.resize(std::min(how_many, words.size()));
    return words;
}

} // namespace

int main()
{
    const std::map<std::string, int> counts = countWords(std::cin);
    std::cout << describe(counts);
    for (const std::string &word : longest(counts, 3))
        std::cout << "long: " << word << '\n';
    return 0;
}
