# Sourced by the standalone program's test scripts: a work folder of their own
# ($workdir) holding a fresh home folder, with a null ALSA device (there is no
# sound hardware here), and the path of the settings file the program keeps
# there ($settings).
workdir=$(mktemp -d)
export HOME="$workdir/home"
mkdir -p "$HOME"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
settings="$HOME/.Kelvo Vorrel/Kelvo Vorrel.settings"
