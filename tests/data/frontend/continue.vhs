# The same player starts the game again: the cinematic can be skipped now,
# and play continues at the frame entered last, with no question.
wait 600
expect scene intro
wait 1000
tap 640 400
wait 1500
expect scene menu
expect named menuPlayLabel text Continue
tap 850 400
expect popup hidden
wait 1500
expect scene 10100
expect setting easy true
expect named gameUI alpha 1
expect named bagClosedButton alpha 1
quit
