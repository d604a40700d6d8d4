# The debhelper sequence of `dh $@ --with morvelc`: dh_morvelc after
# dh_strip, so that what the strip drops is attached again.
use strict;
use warnings;
use Debian::Debhelper::Dh_Lib;

insert_after('dh_strip', 'dh_morvelc');

1;
