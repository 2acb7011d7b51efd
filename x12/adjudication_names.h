// The field names of the 835's adjudication segments, in element order:
// MOA01 to MOA09 (outpatient) and MIA01 to MIA23 (inpatient). The 835 map,
// the other-payer loops of the 837 maps and the remittance catalogue all
// name these elements so.
#pragma once

#include <string_view>

namespace zk::x12 {

inline constexpr std::string_view kMoaNames[] = {
    "MOAPERCENT", "MOAMOUNTPAYABLE", "MOAREMARK1", "MOAREMARK2",    "MOAREMARK3",
    "MOAREMARK4", "MOAREMARK5",      "MOAPAYMENT", "MOANONPAYABLE",
};
inline constexpr std::string_view kMiaNames[] = {
    "MIACOVDVC",    "MIAOPOUTAMT",     "MIALIFPSYDAYS",  "MIADRGAMT",       "MIAREMARK1",
    "MIASHAREAMT",  "MIAMSPPASSAMT",   "MIAPPSCAPAMT",   "MIAFSPDRGAMT",    "MIAHSPDRGAMT",
    "MIADHSDRGAMT", "MIAOLDCAPAMT",    "MIAIMEAMT",      "MIAOHSDRG",       "MIACOSTRPTDATCNT",
    "MIAOFSDRG",    "MIAPPSCAPOUTAMT", "MIAINDTEACHAMT", "MIANONPAYPROAMT", "MIAREMARK2",
    "MIAREMARK3",   "MIAREMARK4",      "MIACAPEXCPAMT",
};

}  // namespace zk::x12
