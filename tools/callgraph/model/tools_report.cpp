/*
 * Gives the tools' counts the summary's own ratio, so that both are rounded and left empty alike.
 */
#include "model/tools_report.h"

#include "model/summary.h"

namespace tools_report {

std::string precision(const name_judge::counts& c) {
  return summary::ratio(c.drawn, c.drawn + c.reference + c.invented);
}

std::string recall(const name_judge::counts& c) {
  return summary::ratio(c.drawn, c.drawn + c.missed);
}

}  // namespace tools_report
