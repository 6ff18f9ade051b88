# Shell helpers to drive the real game in an X window with xdotool and to look at its window
# through screenshots. Sourced by the end-to-end test and the CPU measurement.
# Pointer positions are given in back-surface pixels: with the game started at a scale, set
# X_SCALE to it and they land on the middle of the scaled pixel. Screenshot regions are window
# pixels.
: "${X_SCALE:=1}"

# Folder for this run's screenshots; set by the caller.
: "${SHOTS:=$(mktemp -d)}"
# Seconds that one step may take before a wait for its result gives up: the game acts on its
# own frame time, which a loaded machine stretches, so this is generous.
: "${X_STEP_TIMEOUT:=60}"
GAME_PID=""
WID=""

# A private copy of an output folder: the program (hard-linked where possible, so that its own
# folder, where Config.ini lives, is the copy) and its data. No Config.ini: the defaults.
x_copy_out() { # OUT DEST
    mkdir -p "$2"
    cp -l "$1/kelvora" "$2/kelvora" 2>/dev/null || cp "$1/kelvora" "$2/kelvora"
    cp -r "$1/data" "$2/data"
}

# Starts ./kelvora in folder $1 as a player would, with the given options, and waits for its
# window, its first frame and the first measured frame rate (the menus count a press by the
# frame time, which is known from then on); that rate is read from the frame-rate overlay, so
# the game must start with it on (the default settings). GAME_STARTED_NS is the real-time clock just before it started;
# X_PRELOAD names a library loaded into the game alone (the benchmark's frame clock).
# X_PROGRAM is the program to start instead of ./kelvora (an installed one). The desktop's
# language is left out: the screenshots are of the Czech game.
x_start() { # DIR [OPTION...]
    (cd "$1" && GAME_STARTED_NS=$(date +%s%N) && export GAME_STARTED_NS &&
        exec env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG \
            ${X_PRELOAD:+LD_PRELOAD="$X_PRELOAD"} "${X_PROGRAM:-./kelvora}" "${@:2}") \
        >"$SHOTS/game.out" 2>&1 &
    GAME_PID=$!
    WID=""
    local i
    for i in $(seq 1 200); do
        WID=$(xdotool search --onlyvisible --name '^Game$' 2>/dev/null | head -n1)
        [ -n "$WID" ] && break
        kill -0 "$GAME_PID" 2>/dev/null || { echo "the game ended before its window appeared"; cat "$SHOTS/game.out"; return 1; }
        sleep 0.05
    done
    [ -n "$WID" ] || { echo "no window titled Game"; return 1; }
    # No window manager under Xvfb: give the window the keyboard focus ourselves; the frame
    # timer runs only while it has it. The first frame: the window stays black until the game object has loaded its data. A
    # focus given before the program listens for it is lost, so it is given again while black.
    local root
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    for i in $(seq 1 60); do
        if [ $((i % 4)) -eq 1 ]; then
            [ "$i" -gt 1 ] && timeout 3 xdotool windowfocus --sync "$root" 2>/dev/null
            timeout 3 xdotool windowfocus --sync "$WID" 2>/dev/null
        fi
        sleep 0.25
        timeout 10 import -window "$WID" "$SHOTS/.first.png" 2>/dev/null &&
            [ "$(convert "$SHOTS/.first.png" -format '%[fx:int(255*mean)]' info:)" -gt 10 ] && break
        x_alive || { echo "the game ended before its first frame"; cat "$SHOTS/game.out"; return 1; }
    done
    x_await .rate x_rate_measured || { echo "no frame rate shown"; cat "$SHOTS/game.out"; return 1; }
}

# The frame-rate overlay shows a measured rate: its text is wider than the 45 pixels (at scale
# 1) of the rate 0 shown until a second of frames has passed; two digits make it 54 or more.
x_rate_measured() {
    [ "$(convert "$SHOTS/.rate.png" -crop "$((70 * X_SCALE))x$((20 * X_SCALE))+$((5 * X_SCALE))+$((5 * X_SCALE))" \
        +repage -fuzz 20% -fill black +opaque red -fill white -opaque red -trim -format '%w' info:)" \
        -gt $((50 * X_SCALE)) ]
}

x_alive() { kill -0 "$GAME_PID" 2>/dev/null; }

x_move() { # X Y
    xdotool mousemove --window "$WID" $(($1 * X_SCALE + X_SCALE / 2)) $(($2 * X_SCALE + X_SCALE / 2))
}

# A menu choice: the left button goes down over the button for a few frames and is let go
# before the choice counts (held on, it would choose again every 300 ms); the menu takes it
# after 300 ms of frame time, then the new screen is drawn. The caller waits for what the
# choice shows (x_await).
x_press() { # X Y
    x_move "$1" "$2"
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

# A quick click: down and up with no time between, as a tap on a touchpad gives it; both
# usually reach the game between two of its frames.
x_click() { # X Y
    x_move "$1" "$2"
    xdotool click 1
}

x_key() { xdotool key "$@"; }

# Holds a key for a time in seconds.
x_hold() { # KEY SECONDS
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

x_shot() { # NAME
    timeout 10 import -window "$WID" "$SHOTS/$1.png" 2>/dev/null
}

# Takes screenshot NAME again and again until CONDITION (a command, run after each) holds; false
# when the step's time-out passes or the game ends first. A step's result shows a few frames
# after its input, and how many milliseconds that is depends on the machine's load.
x_await() { # NAME CONDITION...
    local name=$1 end=$((SECONDS + X_STEP_TIMEOUT))
    shift
    until x_shot "$name" && "$@"; do
        { [ "$SECONDS" -lt "$end" ] && x_alive; } || return 1
        sleep 0.05
    done
}
# Conditions for x_await: more, or fewer, than N pixels of a region differ between two
# screenshots; more, or fewer, than N pixels of a region are near a colour.
x_differs() { [ "$(x_diff "$1" "$2" "$3" "$4" "$5" "$6")" -gt "$7" ]; } # A B X Y W H N
x_alike() { [ "$(x_diff "$1" "$2" "$3" "$4" "$5" "$6")" -lt "$7" ]; }   # A B X Y W H N
x_has_colour() { [ "$(x_count_colour "$1" "$2" "$3" "$4" "$5" "$6")" -gt "$7" ]; } # NAME X Y W H COLOUR N
x_lacks_colour() { [ "$(x_count_colour "$1" "$2" "$3" "$4" "$5" "$6")" -lt "$7" ]; }

# Pictures of the window one after another, NAME-1.png, NAME-2.png, ..., until the window goes
# or SECONDS have passed; started in the background before an action whose result lasts only
# a moment (x_shots_wait collects them).
x_shots_start() { # NAME SECONDS
    (
        i=0
        end=$((SECONDS + $2))
        while [ "$SECONDS" -le "$end" ] && timeout 10 import -window "$WID" "$SHOTS/$1-$((i + 1)).png" 2>/dev/null; do
            i=$((i + 1))
            sleep 0.05 # the program also needs the X server now and then
        done
    ) &
    SHOTS_PID=$!
}
x_shots_wait() { # NAME: SHOTS_TAKEN is how many were taken
    wait "$SHOTS_PID"
    SHOTS_TAKEN=$(ls "$SHOTS" | grep -c "^$1-[0-9]*\.png\$")
}

# Mean of the three channels of a region, 0..255, of a screenshot.
x_mean() { # NAME X Y W H
    convert "$SHOTS/$1.png" -crop "$4x$5+$2+$3" +repage -format '%[fx:int(255*mean.r+0.5)] %[fx:int(255*mean.g+0.5)] %[fx:int(255*mean.b+0.5)]' info:
}

# How many pixels of a region differ between two screenshots.
x_diff() { # A B X Y W H
    convert "$SHOTS/$1.png" -crop "$5x$6+$3+$4" +repage "$SHOTS/.a.png"
    convert "$SHOTS/$2.png" -crop "$5x$6+$3+$4" +repage "$SHOTS/.b.png"
    compare -metric AE "$SHOTS/.a.png" "$SHOTS/.b.png" null: 2>&1 | cut -d' ' -f1
}

# How many pixels of a region are near a colour (within 20 % of the channel range).
x_count_colour() { # NAME X Y W H COLOUR
    convert "$SHOTS/$1.png" -crop "$4x$5+$2+$3" +repage -fuzz 20% -fill black +opaque "$6" \
        -fill white -opaque "$6" -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Waits for a command to succeed, up to the step's time-out: the game acts on its own frame
# time, which a loaded machine stretches.
x_wait_for() { # COMMAND...
    local end=$((SECONDS + X_STEP_TIMEOUT))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# Waits up to the step's time-out for the game to end; GAME_STATUS is its exit status, or
# "running".
x_wait_exit() {
    GAME_STATUS=running
    x_wait_for eval '! x_alive' || return 0
    wait "$GAME_PID"
    GAME_STATUS=$?
}

x_stop() {
    if [ -n "$GAME_PID" ] && x_alive; then
        kill "$GAME_PID" 2>/dev/null
        local i
        for i in $(seq 1 30); do
            x_alive || break
            sleep 0.1
        done
        x_alive && kill -9 "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
}

# A menu choice that changes the whole screen (most of the window's pixels): pressed, then
# waited for; NAME is the new screen's screenshot.
x_press_screen() { # X Y NAME
    x_shot .before_press
    x_press "$1" "$2"
    x_await "$3" x_differs .before_press "$3" 0 0 640 480 50000
}

# From the main menu through a new game and the story into the base's mission, whose actor
# count overlay shows that it runs.
x_go_to_mission() {
    x_press_screen 320 220 .newgame && # Nová hra
        x_press_screen 320 220 .story && # Kampaň: the story
        x_press_screen 320 448 .base && # Další: the game starts on the base
        x_press 320 109 && # Zahájit misi
        x_await .mission x_has_colour .mission 5 45 120 22 red 15
}
