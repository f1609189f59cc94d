#!/usr/bin/perl
# A stand-in for exiftool in stay-open mode ("-stay_open true -@ -"), for the bridge's tests.
# The first argument of each command picks the answer:
#   echo ARGS...       each argument on its own line, then the sentinels
#   empty              nothing but the sentinels
#   bytes HEX          the bytes given in hexadecimal
#   pieces             "hello\n", with both sentinels split across writes
#   error              an error line before the stderr sentinel, output on stdout
#   error-late-output  the same, with the output arriving after the error
#   late-error         the output first, the error line after it
#   warning-in-pieces  a warning whose sentinel follows in a later write
#   die                partial output, then exit without any sentinel
#   close-input        answers empty, then closes its standard input and waits
# Like exiftool, it keeps waiting at the end of its input; only the close command ends it.
# Started without "-stay_open", it is a one-shot run: a line on standard output, one on standard
# error, another on standard output, each a moment after the other, then exit status 1.
# Every line read is appended to $TAGRELAY_FAKE_LOG when set. With $TAGRELAY_FAKE_STUBBORN set,
# "-stay_open false" is ignored.
use strict;
use warnings;

binmode STDIN;
binmode STDOUT;
binmode STDERR;

sub out { syswrite(STDOUT, $_[0]); }
sub err { syswrite(STDERR, $_[0]); }
sub pause { select(undef, undef, undef, $_[0]); }

if (($ARGV[0] // '') ne '-stay_open') {
    out("1 out\n"); pause(0.05);
    err("2 err\n"); pause(0.05);
    out("3 out\n");
    exit 1;
}

my $log;
if ($ENV{TAGRELAY_FAKE_LOG}) {
    open($log, '>>', $ENV{TAGRELAY_FAKE_LOG}) or die "cannot open log: $!";
    binmode $log;
    $log->autoflush(1);
}

my @args;
while (defined(my $line = <STDIN>)) {
    print $log $line if $log;
    chomp $line;
    if ($line ne '-execute') {
        push @args, $line;
        next;
    }
    my @command = @args;
    @args = ();
    my @echo4;
    my @rest;
    while (@command) {
        my $arg = shift @command;
        if ($arg eq '-echo4') { push @echo4, shift @command; next; }
        push @rest, $arg;
    }
    my $errSentinel = join('', map { "$_\n" } @echo4);
    my $outSentinel = "{ready}\n";
    my $mode = shift(@rest) // '';

    if ($mode eq '-stay_open' && lc($rest[0] // '') eq 'false') {
        next if $ENV{TAGRELAY_FAKE_STUBBORN};
        exit 0;
    } elsif ($mode eq 'echo') {
        out(join('', map { "$_\n" } @rest));
        err($errSentinel); out($outSentinel);
    } elsif ($mode eq 'empty') {
        err($errSentinel); out($outSentinel);
    } elsif ($mode eq 'bytes') {
        out(pack('H*', $rest[0]));
        err($errSentinel); out($outSentinel);
    } elsif ($mode eq 'pieces') {
        out('hel'); pause(0.05);
        err(substr($errSentinel, 0, 4)); out("lo\n{rea"); pause(0.05);
        err(substr($errSentinel, 4)); pause(0.05);
        out("dy}\n");
    } elsif ($mode eq 'error') {
        err("Error: File not found - x\n" . $errSentinel);
        out("stale output\n" . $outSentinel);
    } elsif ($mode eq 'error-late-output') {
        err("Error: File not found - x\n" . $errSentinel); pause(0.2);
        out("stale output\n" . $outSentinel);
    } elsif ($mode eq 'late-error') {
        out("stale output\n" . $outSentinel); pause(0.2);
        err("Error: late\n" . $errSentinel);
    } elsif ($mode eq 'warning-in-pieces') {
        err("Warning: x\n"); pause(0.2);
        err($errSentinel);
        out("stale output\n" . $outSentinel);
    } elsif ($mode eq 'die') {
        out('partial output');
        exit 3;
    } elsif ($mode eq 'close-input') {
        err($errSentinel); out($outSentinel);
        close(STDIN);
        pause(0.5) while 1;
    } else {
        err("Error: unknown mode $mode\n" . $errSentinel); out($outSentinel);
    }
}
pause(0.5) while 1;
