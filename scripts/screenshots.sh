#!/usr/bin/env bash
# Takes the README's pictures of Quendar under a virtual X server (Xvfb):
#   docs/main-window.png   the main window listing the faults of this month
#   docs/detail-panel.png  the same with a fault opened in the detail panel
#   docs/search.png        the faults of the year that hold a searched word,
#                          the tree scrolled to the node of the open faults
#   docs/statistics.png    the figures of the year on the statistics node
#   docs/shift.png         the handover sheet of the last shift, an overdue fault marked
#   docs/printed-page.png  the first page of the month's PDF (the PDF button),
#                          rendered with pdftoppm
#   docs/centre.png        the centre's window on three units' archives,
#                          searched for a word across them
# The program runs in a temporary working folder with a small sample year
# file and settings file, with a home and configuration folder of its own, so
# nothing of the user's is read or changed.
#
# Environment:
#   QUENDAR_BIN       the program (default: the build's src/Quendar; built if missing)
#   BUILD_DIR         the build folder (default ./build)
#   SCREENSHOT_DIR    where the pictures go (default docs/)
#   SCREENSHOT_SCALE  Qt's scale factor, e.g. 2 for a high-density screen (default 1)
# Installs Xvfb, xdotool, ImageMagick, setxkbmap and the fonts it needs when they are
# missing (as root or with sudo).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/lib.sh"
build="${BUILD_DIR:-$root/build}"
program="${QUENDAR_BIN:-$build/src/Quendar}"
out="${SCREENSHOT_DIR:-$root/docs}"
scale="${SCREENSHOT_SCALE:-1}"

install_missing xvfb xdotool imagemagick x11-xkb-utils fonts-dejavu-core fonts-liberation poppler-utils

if [ ! -x "$program" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build"
    cmake --build "$build" -j"$(nproc)" --target Quendar
fi
program="$(readlink -f "$program")"
mkdir -p "$out"

work="$(mktemp -d)"
xvfb_pid=""
quendar_pid=""
cleanup() {
    if [ -n "$quendar_pid" ]; then kill "$quendar_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/data" "$work/home/.config"

# --- Sample data: a few faults of this month and two of earlier months. ----
year="$(date +%Y)"
month="$(date +%m)"
earlier="$(printf '%02d' $(( 10#$month > 1 ? 10#$month - 1 : 1 )))"
to1251() { iconv -f UTF-8 -t CP1251; }
fault() { # date time description cleared-date cleared-time cause opposite-side note
    printf '%s^%s^%s^%s^%s^%s^%s^%s^\r\n' "$@"
}
{
    fault "03.$earlier.$year" "08:15" "Няма сигнал свободно на 2 линии, кабел 14" \
          "03.$earlier.$year" "11:40" "Влага в разпределителна кутия" "Техник Петров, 0888 123 456" ""
    fault "02.$month.$year" "07:45" "Шум по линия 2-31-07" \
          "02.$month.$year" "10:20" "Окислен контакт в кроса" "Техник Иванов, 0888 112 233" ""
    fault "03.$month.$year" "09:10" "Отпаднал поток Е1 към централа Север" \
          "03.$month.$year" "09:55" "Рестарт на платката" "Централа Север, 02 981 44" ""
    fault "05.$month.$year" "13:30" "Абонат 3-12-40 не получава звънене" \
          "06.$month.$year" "08:05" "Дефектен абонатен комплект" "Техник Георгиев, 0877 55 66 77" ""
    fault "08.$month.$year" "16:50" "Прекъснат кабел при изкоп на ул. Липа" \
          "09.$month.$year" "14:30" "Снаждане на кабела, 20 чифта" "Техник Петров, 0888 123 456" "Уведомен районът"
    fault "09.$month.$year" "10:05" "Аварийна сигнализация - захранване" \
          "09.$month.$year" "10:45" "Сменен предпазител на токоизправителя" "Дежурен енергетик" ""
    fault "11.$month.$year" "08:30" "Няма връзка с отдалечен модул 4" \
          "" "" "" "Централа Юг, 02 981 50" "Чака резервна част"
    fault "12.$month.$year" "11:15" "Пращене по линии 2-45-xx" \
          "12.$month.$year" "15:00" "Повреден разпределител" "Техник Иванов, 0888 112 233" ""
    # The last shift: one fault open past the repair term, one cleared in
    # the shift and one reported in it, counted from now.
    at() { date -d "$1" "+%d.%m.%Y^%H:%M" | tr '^' ' '; }
    read -r day1 time1 <<<"$(at '-30 hours')"
    read -r day2 time2 <<<"$(at '-5 hours')"
    read -r day3 time3 <<<"$(at '-1 hours')"
    read -r day4 time4 <<<"$(at '-2 hours')"
    read -r day5 time5 <<<"$(at '-40 hours')"
    fault "$day1" "$time1" "Няма тон на линии 2-51-xx" "" "" "" "Техник Петров, 0888 123 456" ""
    fault "$day5" "$time5" "Бавен интернет по ADSL, 5 абоната" "" "" "" "" ""
    fault "$day2" "$time2" "Мига аварийна индикация на статив 3" \
          "$day3" "$time3" "Подменена платка" "Централа Север, 02 981 44" ""
    fault "$day4" "$time4" "Абонат 3-17-22 чува чужд разговор" "" "" "" "" ""
} | to1251 > "$work/data/$year.dat"
printf '%s\r\n' "ftp.example.org" "otchet" "" "/otchet" "true" "" "Поддръжка" \
    | to1251 > "$work/data/Quendar.ini"

# --- A virtual screen of 1024 x 768 logical pixels. --------------------------
width=$(( 1024 * scale ))
height=$(( 768 * scale ))
Xvfb -displayfd 5 -screen 0 "${width}x${height}x24" -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.2; done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# US first (shortcuts), Bulgarian second: the searched word is typed in Cyrillic.
setxkbmap -layout us,bg

(
    cd "$work/data"
    exec env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work" TMPDIR="$work" \
        LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$program"
) &
quendar_pid=$!

window="$(timeout 30 xdotool search --sync --onlyvisible --classname Quendar | head -n 1)"
[ -n "$window" ] || { echo "screenshots: the window did not appear" >&2; exit 1; }
sleep 2 # the month is listed 50 ms after the first showing; let it paint

# The window has no frame under a bare X server: the picture is its client area.
shot() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
    echo "screenshots: $1"
}
suffix=""
[ "$scale" = 1 ] || suffix="-x$scale"
shot "$out/main-window$suffix.png"

# Double-click the third fault of the grid (grid at 7, 207; heading and rows
# 18 pixels high) to open it in the detail panel.
xdotool mousemove --window "$window" $(( 120 * scale )) $(( (207 + 18 + 2 * 18 + 9) * scale ))
xdotool click --repeat 2 --delay 60 1
sleep 1
shot "$out/detail-panel$suffix.png"

# Close the panel, scroll the tree down to the open faults (the wheel over the
# tree moves it without choosing a node), and search the year for a word.
xdotool mousemove --window "$window" $(( 419 * scale )) $(( 409 * scale ))
xdotool click 1
xdotool mousemove --window "$window" $(( 100 * scale )) $(( 100 * scale ))
xdotool click --repeat 6 --delay 40 5
xdotool mousemove --window "$window" $(( 393 * scale )) $(( 159 * scale ))
xdotool click 1
xdotool type --delay 40 "кабел"
xdotool mousemove --window "$window" $(( 740 * scale )) $(( 100 * scale ))
sleep 1
shot "$out/search$suffix.png"

# Escape ends the search and lists the month again; the PDF button (at 635,
# 11) saves the month's pages, and their first page is the picture.
xdotool key Escape
xdotool mousemove --window "$window" $(( 665 * scale )) $(( 21 * scale ))
xdotool click 1
sleep 1
xdotool type --delay 20 "$work/month.pdf"
xdotool key Return
for _ in $(seq 100); do [ -s "$work/month.pdf" ] && break; sleep 0.2; done
[ -s "$work/month.pdf" ] || { echo "screenshots: no PDF was saved" >&2; exit 1; }
sleep 1
xdotool key Return # the box that says it was saved
pdftoppm -f 1 -l 1 -r $(( 80 * scale )) -png -singlefile "$work/month.pdf" "$out/printed-page$suffix"
echo "screenshots: $out/printed-page$suffix.png"

# Leave the search, then choose the tree's last node, the statistics: a click
# in the tree, then End.
xdotool key Escape
xdotool mousemove --window "$window" $(( 100 * scale )) $(( 100 * scale ))
xdotool click 1
xdotool key End
xdotool mousemove --window "$window" $(( 740 * scale )) $(( 100 * scale ))
sleep 1
shot "$out/statistics$suffix.png"

# The node above it, the handover sheet: the last shift's faults, then every
# fault still open, the overdue ones marked.
xdotool mousemove --window "$window" $(( 100 * scale )) $(( 100 * scale ))
xdotool click 1
xdotool key End Up
xdotool mousemove --window "$window" $(( 740 * scale )) $(( 100 * scale ))
sleep 1
shot "$out/shift$suffix.png"

# --- The centre's window: the year's archives of three units. ---------------
kill "$quendar_pid" 2>/dev/null || true
wait "$quendar_pid" 2>/dev/null || true
mkdir -p "$work/centre"
archive() { # suffix: the unit's year file from the fault lines on stdin, zipped as a unit uploads it
    to1251 > "$work/centre/$year$1.dat"
    (cd "$work/centre" && zip -q -m "$year$1.dat.zip" "$year$1.dat")
}
{
    fault "04.01.$year" "08:15" "Няма сигнал на 2 линии, кабел 14" "04.01.$year" "11:40" "Влага в кутия" "Техник Петров" ""
    fault "10.02.$year" "07:45" "Шум по линия 2-31-07" "10.02.$year" "10:20" "Окислен контакт" "Техник Иванов" ""
    fault "03.$month.$year" "09:10" "Отпаднал поток Е1" "" "" "" "Централа Север" ""
} | archive ""
{
    fault "05.01.$year" "13:30" "Прекъснат кабел при изкоп" "06.01.$year" "14:30" "Снаждане на кабела" "Техник Георгиев" ""
    fault "12.03.$year" "11:15" "Пращене по линии 2-45-xx" "12.03.$year" "15:00" "Повреден разпределител" "Техник Иванов" ""
} | archive "iztok"
{
    fault "09.02.$year" "10:05" "Аварийна сигнализация - захранване" "09.02.$year" "10:45" "Сменен предпазител" "Дежурен енергетик" ""
    fault "11.$month.$year" "08:30" "Мокър кабел в шахта 7" "" "" "" "Централа Юг" "Чака изсушаване"
} | archive "zapad"
printf 'iztok = Звено Изток\nzapad = Звено Запад\n- = Главно звено\n' > "$work/centre/units.txt"
(
    cd "$work/centre"
    exec env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work" TMPDIR="$work" \
        LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$program" --centre
) &
quendar_pid=$!
sleep 1
window="$(timeout 30 xdotool search --sync --onlyvisible --name 'централа' | head -n 1)"
[ -n "$window" ] || { echo "screenshots: the centre's window did not appear" >&2; exit 1; }
xdotool windowsize "$window" $(( 1000 * scale )) $(( 560 * scale ))
sleep 1
xdotool windowfocus --sync "$window"
xdotool key ctrl+f
xdotool type --delay 40 "кабел"
sleep 1
shot "$out/centre$suffix.png"
