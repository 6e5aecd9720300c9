#!/bin/sh
# The texts the windows, the workers and the checks they share show to the user live in one
# table, src/common/Texts.h, each sentence once, so that a word changed there changes everywhere
# and two front ends cannot word one failure two ways. Fails, naming each line, when a source of
# those layers holds a string literal with a character outside ASCII (every Japanese text has
# one), and, naming the sentence, when Texts.h says one sentence twice instead of building the
# longer message from the entry that says it. Comments do not count.
#
# Not looked at, each for its reason:
#   src/platform  sits below common and cannot include Texts.h; its few texts are the system
#                 stand-ins' own (button labels, kinds of file, the reason a name is refused).
#   src/cli       zorvik-cli's help, usage and option errors are the command's own and are not
#                 shown by the window.
#   *.ui          a window's layout is its declared tree of controls, captions included.
set -eu

root=${1:?usage: check-texts.sh SOURCE_DIR}
layers='common workers components app'
# Literals that are no text: the font families asked for by name, the first one Japanese.
allowed='src/components/ProgramLook.cpp'

status=0
files=$(for layer in $layers; do find "$root/src/$layer" -type f \( -name '*.cpp' -o -name '*.h' \); done | sort)

found=$(perl -e '
    my %allowed = map { $_ => 1 } split " ", shift;
    my $root = shift;
    for my $file (@ARGV) {
        (my $rel = $file) =~ s{^\Q$root\E/}{};
        next if $rel eq "src/common/Texts.h" || $allowed{$rel};
        open my $in, "<", $file or die "$file: $!";
        my $inBlock = 0;
        while (my $line = <$in>) {
            # Walk the line once, keeping only what stands inside literals.
            my ($literal, $quote, $i) = ("", "", 0);
            my $hit = 0;
            while ($i < length $line) {
                my $c = substr($line, $i, 1);
                if ($inBlock) {
                    if (substr($line, $i, 2) eq "*/") { $inBlock = 0; $i += 2; next; }
                } elsif ($quote ne "") {
                    if ($c eq "\\") { $i += 2; next; }
                    if ($c eq $quote) { $quote = ""; }
                    elsif (ord($c) > 127) { $hit = 1; }
                } elsif (substr($line, $i, 2) eq "//") {
                    last;
                } elsif (substr($line, $i, 2) eq "/*") {
                    $inBlock = 1; $i += 2; next;
                } elsif ($c eq "\"" || $c eq "\x27") {
                    $quote = $c;
                }
                ++$i;
            }
            print "$rel:$.: $line" if $hit;
        }
    }' "$allowed" "$root" $files)
if [ -n "$found" ]; then
    echo "Texts outside src/common/Texts.h; add them there and use the entry:"
    printf "%s\n" "$found"
    status=1
fi

# Sentences end at a full stop or a line break (written \r or \n in the literal); adjacent
# literals are read as one. src/platform cannot include Texts.h, but a sentence it shares with
# the table is still said once: Texts.h takes it from the platform's (platform/FileTexts.h).
twice=$(perl -0777 -ne '
    BEGIN { our %seen; }
    our %seen;
    my $table = $ARGV =~ m{src/common/Texts\.h$};
    (my $shownFile = $ARGV) =~ s{^.*/(src/)}{$1};
    s{//[^\n]*}{}g;
    s{^\s*#\s*include[^\n]*}{}mg;
    my @groups = $table ? (/QStringLiteral\(((?:\s*"(?:[^"\\]|\\.)*")+)\s*\)/g)
                        : (/((?:\s*"(?:[^"\\]|\\.)*")+)/g);
    for my $group (@groups) {
        my $text = join "", ($group =~ /"((?:[^"\\]|\\.)*)"/g);
        utf8::decode($text);
        for my $sentence (split /(?<=\x{3002})|\\r|\\n/, $text) {
            $sentence =~ s/^\s+|\s+$//g;
            # Below the table only whole sentences count: a button label or a kind of file
            # belongs to the stand-in that shows it.
            next if $sentence eq "" || (!$table && $sentence !~ /\x{3002}$/);
            utf8::encode(my $shown = $sentence);
            print "$shown ($shownFile)\n" if $seen{$sentence}++ == 1;
        }
    }' "$root/src/common/Texts.h" $(find "$root/src/platform" -type f \( -name '*.cpp' -o -name '*.h' \) | sort))
if [ -n "$twice" ]; then
    echo "Sentences written twice in src/common/Texts.h, or there and in src/platform; build the"
    echo "longer text from the entry, or take the platform's sentence into the table:"
    printf "%s\n" "$twice"
    status=1
fi

[ $status -eq 0 ] && echo "Every text in src/common/Texts.h, each sentence once."
exit $status
