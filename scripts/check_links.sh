#!/usr/bin/env bash
# Checks that every relative link of the Markdown files leads somewhere: to a file or folder that
# is there and, where the link names a heading (`page.md#a-heading`, `#a-heading`), to a heading
# of that page with that anchor, as GitHub makes anchors (lower case, punctuation dropped, blanks
# as hyphens, a repeated heading's anchor numbered -1, -2...). Images count as links. Links with a
# scheme (https:, mailto:) are left alone, and so is code: fenced blocks and code spans.
#
# Without arguments it checks every .md file git tracks, whose links must lead to files and
# folders that git tracks (a build folder's file would not be in a clone). With arguments it
# checks those files, whose links must lead to files beside them (an installed README and its
# pages, which have no git).
#
#   scripts/check_links.sh [FILE...]
set -euo pipefail
if (($# == 0)); then
  cd "$(dirname "$0")/.."
  mapfile -t documents < <(git ls-files '*.md')
  tracked=$(git ls-files)
else
  documents=("$@")
  tracked=
fi

# shellcheck disable=SC2016 # Perl, not the shell's
TRACKED=$tracked perl -e '
use strict;
use warnings;
use File::Basename qw(dirname);

my %tracked = map { $_ => 1 } grep { length } split /\n/, $ENV{TRACKED};
my $use_git = %tracked ? 1 : 0;
my %tracked_folder;
for my $file (keys %tracked) {
  my $folder = $file;
  $tracked_folder{$folder} = 1 while $folder =~ s{/[^/]*$}{};
}

# A path with its "." and ".." steps taken, relative to where it started.
sub tidy {
  my ($path) = @_;
  my $root = $path =~ m{^/} ? "/" : "";
  my @steps;
  for my $step (split m{/}, $path) {
    next if $step eq "" || $step eq ".";
    if ($step eq ".." && @steps && $steps[-1] ne "..") { pop @steps } else { push @steps, $step }
  }
  return $root . join "/", @steps;
}

# The lines of a page outside its fenced code blocks, with code spans taken out.
sub prose {
  my ($path) = @_;
  open my $in, "<:encoding(UTF-8)", $path or die "cannot read $path: $!\n";
  my (@lines, $fence);
  while (my $line = <$in>) {
    # Each line of a block kept as an empty line, so that a link after it is named by its line.
    if ($line =~ /^\s*(```|~~~)/) { $fence = !$fence; push @lines, "\n"; next }
    if ($fence) { push @lines, "\n"; next }
    $line =~ s/`[^`]*`/ /g;
    push @lines, $line;
  }
  return @lines;
}

# The anchors of a page'"'"'s headings, as GitHub makes them.
my %anchors_of;
sub anchors {
  my ($path) = @_;
  return $anchors_of{$path} if $anchors_of{$path};
  my (%anchors, %seen, $fence);
  open my $in, "<:encoding(UTF-8)", $path or die "cannot read $path: $!\n";
  while (my $line = <$in>) {
    if ($line =~ /^\s*(```|~~~)/) { $fence = !$fence; next }
    next if $fence || $line !~ /^#{1,6}\s+(.*?)\s*#*\s*$/;
    my $text = $1;
    $text =~ s/!?\[([^\]]*)\]\([^)]*\)/$1/g;    # a link: its text
    $text =~ s/[`*]//g;                          # code and emphasis marks
    my $anchor = lc $text;
    $anchor =~ s/[^\p{L}\p{N}\p{M} _-]//g;
    $anchor =~ s/ /-/g;
    my $numbered = $seen{$anchor}++ ? "$anchor-" . ($seen{$anchor} - 1) : $anchor;
    $anchors{$numbered} = 1;
  }
  return $anchors_of{$path} = \%anchors;
}

my ($links, $failures) = (0, 0);
for my $page (@ARGV) {
  my $folder = dirname($page);
  # A link'"'"'s text may run over lines.
  my $text = join "", prose($page);
  while ($text =~ /!?\[[^\]]*\]\(\s*<?([^)\s>]*)>?(?:\s+"[^"]*")?\s*\)/g) {
    my $link = $1;
    my $number = 1 + (substr($text, 0, $-[0]) =~ tr/\n//);
    next if $link =~ /^[A-Za-z][A-Za-z0-9+.-]*:/;    # a scheme: not a file of these sources
    $links++;
    my ($target, $anchor) = $link =~ /^([^#]*)(?:#(.*))?$/;
    my $path = $target eq "" ? $page : tidy($folder eq "." ? $target : "$folder/$target");
    $path = "." if $path eq "";
    my $why;
    if ($path =~ m{^\.\./} || $path eq "..") {
      $why = "leads out of the folder checked";
    } elsif ($use_git && !$tracked{$path} && !$tracked_folder{$path} && $path ne ".") {
      $why = -e $path ? "leads to $path, which git does not track" : "leads to $path, which is not there";
    } elsif (!-e $path) {
      $why = "leads to $path, which is not there";
    } elsif (defined $anchor && $anchor ne "") {
      if (-d $path || $path !~ /\.md$/) {
        $why = "names a heading of $path, which is no Markdown page";
      } elsif (!anchors($path)->{$anchor}) {
        $why = "names a heading that $path has not (#$anchor)";
      }
    }
    if ($why) {
      print STDERR "FAIL $page:$number: the link ($link) $why\n";
      $failures++;
    }
  }
}
if ($failures) {
  print STDERR "$failures of the ${links} relative links lead nowhere\n";
  exit 1;
}
print "ok   the ${links} relative links of " . scalar(@ARGV) . " Markdown file(s) lead to files and headings that are there\n";
' "${documents[@]}"
