// replace_first: the first occurrence of a text that starts where a grapheme cluster starts is
// replaced; an occurrence inside a cluster (a combining mark alone, say) is never matched.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "various/graphemes.hpp"

using namespace qel::layout_types;

QEL_COMPILED_METHOD(replace_first, 502f0d357a78cba0f664, 34280e2b8851b8d820d1, String_, (String_, s),
                    (String_, what_to_replace), (String_, replacement)) {
    const std::string_view text = s.as_str(), what = what_to_replace.as_str();
    if (what.empty()) return s;
    // Occurrences are found by substring search; one walk over the cluster boundaries, kept in
    // step with them, tells whether an occurrence starts a cluster.
    qel::various::GraphemeBreaks breaks(text);
    std::size_t cluster_start = 0, from = 0;
    for (;;) {
        const std::size_t at = text.find(what, from);
        if (at == std::string_view::npos) break;
        while (cluster_start < at) {
            auto end = breaks.next();
            if (!end) return s;
            cluster_start = *end;
        }
        if (cluster_start == at) {
            std::string out(text.substr(0, at));
            out.append(replacement.as_str());
            out.append(text.substr(at + what.size()));
            return String_::new_(out);
        }
        from = at + 1;
    }
    return s;
}
