#pragma once
// Extended grapheme clusters (Unicode segmentation with the extended rules): the unit in which
// texts are counted, indexed, sliced and cut for display.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qel::various {

// Walks the cluster boundaries of a UTF-8 text, one after the other. Texts longer than the
// segmentation library can address at once are walked in pieces cut where a boundary is certain.
class GraphemeBreaks {
public:
    explicit GraphemeBreaks(std::string_view utf8);
    // `max_segment` bounds the bytes handed to the library at once (tests use small ones).
    GraphemeBreaks(std::string_view utf8, std::size_t max_segment);
    ~GraphemeBreaks();
    GraphemeBreaks(const GraphemeBreaks&) = delete;
    GraphemeBreaks& operator=(const GraphemeBreaks&) = delete;

    // The byte offset of the end of the next cluster; none once the text is walked.
    std::optional<std::size_t> next();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The number of clusters. ASCII-only text is counted without the segmentation library: each
// byte is a cluster, but a carriage return and the line feed after it make one.
std::size_t grapheme_count(std::string_view utf8);
// The byte offsets at which clusters `first` and `last` (first <= last <= the count) begin, the
// count standing for the end of the text; none when the text has fewer clusters. One walk that
// keeps nothing per cluster, so its memory does not grow with the text.
std::optional<std::pair<std::size_t, std::size_t>> grapheme_offsets(std::string_view utf8, std::size_t first,
                                                                    std::size_t last);
// The byte offsets of the cluster boundaries: 0, each cluster's end (just 0 for the empty text).
std::vector<std::size_t> grapheme_boundaries(std::string_view utf8);
// The clusters, borrowed from the text.
std::vector<std::string_view> grapheme_clusters(std::string_view utf8);

}  // namespace qel::various
