# The brainy mode never takes an easy-mode text: the trapdoor's rule shows
# 114 there, which this script lists only for the easy mode, so it fails.

# The opening cinematic can be skipped once its curtain has opened; the menu
# offers a new game.
wait 600
expect scene intro
wait 1000
tap 640 400
wait 1500
expect scene menu
expect named menuPlayLabel text Begin

# Play: the difficulty question; the right button is the brainy mode.
tap 850 400
expect popup shown
popup right
expect setting easy false
wait 1500
tap-object 10003
wait 1000
expect scene 10100
tap-object 10105
expect text 120 easy 114
quit
