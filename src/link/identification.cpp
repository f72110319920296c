/*
 * Moves a link between identifying and polling: a served model code clears need_ident and fills in
 * the model's data, and a lost link sets it again. judge_link reads reply_ok, so check_reply must
 * have judged the same reply before.
 */
#include "identification.h"

namespace zenir {

QString slave_line_text(std::uint8_t slave_total, std::uint8_t slave_cur) {
    const DecimalText total(slave_total);
    if (slave_cur == 0) return QLatin1String("Slaves: ") % total.text() % QLatin1String(", Cur: Master");
    return QLatin1String("Slaves: ") % total.text() % QLatin1String(", Cur: SlaveID=") %
           DecimalText(slave_cur).text();
}

Identification take_identification(LinkState& s, std::uint8_t slaves, std::uint8_t code) {
    s.has_slaves = slaves > 0;
    s.slave_total = slaves;
    const ControllerModel* row = controller_model(code);
    if (row == nullptr) return {slaves, nullptr};
    s.need_ident = false;
    s.model = code;
    s.caption_base = caption_text(*row);
    s.graphic_mode = row->graphic();
    s.disp_bytes = row->reply_bytes;
    return {slaves, row};
}

Supervision judge_link(LinkState& s) {
    if (s.reply_ok) {
        s.miss_count = 0;
        return Supervision::LinkBack;
    }
    // The count is tested before it is raised: with the filter on, misses that find 0 to 3 pass,
    // and the next one finds 4 and loses the link.
    if (!s.filter_on || s.miss_count > 3) {
        s.need_ident = true;
        s.caption_base = kDefaultCaption;
        return Supervision::LinkLost;
    }
    ++s.miss_count;
    return Supervision::Missed;
}

} // namespace zenir
