/*
 * Serves the leaderboard website as complete HTML pages. The constructor renders the index once
 * and makes a cache slot for each configured board. Handle routes a request to the index or to
 * Board, which rerenders a board from storage when the clock's second differs from the cached one.
 * Each slot has its own mutex, so remaking one board does not hold up another.
 */
#include "services/web_pages.h"

#include "game/online/value_text.h"
#include "services/html_text.h"
#include "services/run_verification.h"
#include "services/url_coding.h"

namespace kestrova::services {
namespace {

// Small enough to inline in every page; one column layout that reads on a phone as on a desk.
constexpr const char* kStyle = R"css(
:root { color-scheme: light dark; --accent: #d2461e; }
body { font-family: system-ui, sans-serif; margin: 0 auto; max-width: 48rem; padding: 1rem; line-height: 1.4; }
h1 { font-size: 1.5rem; margin: 0 0 1rem; overflow-wrap: anywhere; }
a { color: var(--accent); }
ul.boards { list-style: none; padding: 0; }
ul.boards li { padding: .5rem 0; border-bottom: 1px solid #8884; }
table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: .4rem .5rem; border-bottom: 1px solid #8884; }
td.alias { overflow-wrap: anywhere; }
td.rank, td.value, th.value { text-align: right; }
td.verified { text-align: center; color: #2e9e44; font-weight: bold; }
.kind, td.date { color: #888; font-size: .9em; }
td.date, td.value { white-space: nowrap; }
@media (max-width: 30rem) { body { padding: .5rem; } th, td { padding: .3rem .25rem; } }
)css";

// Inserts title and body as they are, so callers must escape any text from outside before passing
// it in.
std::string Page(const std::string& title, const std::string& body) {
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  html += "<title>" + title + "</title><style>";
  html += kStyle;
  html += "</style></head><body>\n";
  html += body;
  html += "</body></html>\n";
  return html;
}

ApiResponse Html(int status, std::string body) { return {status, std::move(body), 0, "text/html; charset=utf-8"}; }

ApiResponse NotFound() {
  return Html(404, Page("Not found", "<h1>Not found</h1><p><a href=\"/\">All leaderboards</a></p>\n"));
}

}  // namespace

// The starting second of -1 differs from any present-day clock reading, so the first request
// renders the page.
struct WebPages::Cached {
  std::mutex mutex;  // held while the page is remade, so callers in the same second wait for it
  std::int64_t second = -1;
  std::string html;
};

WebPages::WebPages(Storage& storage, const ServerSettings& settings, Api::Clock clock, RunVerification* runs)
    : storage_(storage), settings_(settings), clock_(std::move(clock)), runs_(runs) {
  std::string list = "<h1>Kestrova leaderboards</h1>\n<ul class=\"boards\">\n";
  for (const auto& [id, order] : settings_.leaderboards) {
    boards_.emplace(id, std::make_unique<Cached>());
    bool speed = settings_.speedBoards.count(id) > 0;
    // The id is percent-encoded first to stay a single path segment, then HTML-escaped for the
    // attribute. The link text needs only the HTML escape.
    list += "<li><a href=\"/leaderboards/" + HtmlText(EncodeSegment(id)) + "\">" + HtmlText(id) +
            "</a> <span class=\"kind\">" + (speed ? "top speed" : "time") + "</span></li>\n";
  }
  list += "</ul>\n";
  index_ = Page("Kestrova leaderboards", list);
}

// Defined here because destroying the unique_ptr slots needs the complete Cached type.
WebPages::~WebPages() = default;

ApiResponse WebPages::Handle(const ApiRequest& request, const Api::Segments& path) const {
  // SplitPath turns "/" into one empty segment, which is the index.
  bool index = path == Api::Segments{""};
  bool board = path.size() == 2 && path[0] == "leaderboards";
  // The path is judged before the method, so a POST to an unknown path gets 404 rather than 405.
  if (!index && !board) return NotFound();
  if (request.method != "GET") return Html(405, Page("Method not allowed", "<h1>Method not allowed</h1>\n"));
  if (index) return Html(200, index_);
  return Board(path[1]);
}

ApiResponse WebPages::Board(const std::string& id) const {
  // Only configured boards have a slot, so an unknown id gets 404 without a storage call, and the
  // settings lookup below finds its key.
  auto found = boards_.find(id);
  if (found == boards_.end()) return NotFound();
  Cached& cached = *found->second;
  std::int64_t now = clock_();
  std::lock_guard lock(cached.mutex);
  if (cached.second != now) {
    auto order = settings_.leaderboards.at(id);
    auto top = storage_.Top(id, order, kTopEntries);
    cached.html = RenderBoard(id, top, runs_ ? runs_->VerifiedValues(id) : std::map<std::int64_t, std::int64_t>{});
    // Set only after the page is made: if storage throws, the old second remains and a later
    // request tries again.
    cached.second = now;
  }
  return Html(200, cached.html);
}

std::string WebPages::RenderBoard(const std::string& id, const std::vector<RankedScore>& top,
                                  const std::map<std::int64_t, std::int64_t>& verified) const {
  bool speed = settings_.speedBoards.count(id) > 0;
  // Escaped once here, since the same string goes into both the page title and the heading.
  std::string title = HtmlText(id);
  std::string body = "<p><a href=\"/\">All leaderboards</a></p>\n<h1>" + title + "</h1>\n";
  if (top.empty()) return Page(title, body + "<p class=\"empty\">No entries yet.</p>\n");
  body += "<table><thead><tr><th>#</th><th>Driver</th><th class=\"value\">";
  body += speed ? "Top speed" : "Time";
  body += "</th>";
  // The heading and the row cells test the same pointer, so the columns line up with or without
  // run verification.
  if (runs_)
    body +=
        "<th class=\"verified\" title=\"verified: the server drove the run again and got this result\">"
        "&#10003;</th>";
  body += "<th>Date</th></tr></thead><tbody>\n";
  for (const auto& entry : top) {
    // The bdi element isolates the alias, so right-to-left text in a name cannot reorder what
    // surrounds it.
    body += "<tr><td class=\"rank\">" + std::to_string(entry.rank) + "</td><td class=\"alias\"><bdi>" +
            HtmlText(entry.alias) + "</bdi></td><td class=\"value\">" +
            kestrova::LeaderboardValueText(speed, entry.value) + "</td>";
    if (runs_) {
      auto run = verified.find(entry.playerId);
      // The tick belongs to the shown value, not to the player: a verified 61200 does not mark an
      // entry whose best is now 60900.
      bool mark = run != verified.end() && run->second == entry.value;
      body += mark ? "<td class=\"verified\" title=\"verified run\">&#10003;</td>" : "<td class=\"verified\"></td>";
    }
    body += "<td class=\"date\">" + DateText(entry.reportedAt) + "</td></tr>\n";
  }
  body += "</tbody></table>\n";
  return Page(title, body);
}

}  // namespace kestrova::services
