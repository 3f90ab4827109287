# A new player: the opening cinematic runs to its end and leads to the menu;
# play asks for the difficulty and starts the game in frame 10000 with the HUD.
wait 600
expect scene intro
expect setting easy false
wait 80000
expect scene intro
wait 1500
expect scene menu
expect named menuPlayLabel text Begin
expect named gameUI alpha 0

# Play: the question; the left answer is the easy mode.
tap 850 400
expect popup shown
popup left
expect popup hidden
expect setting easy true
expect file settings.json exists
wait 1500
expect scene 10000
expect file Corvellan.sqlite exists
expect named gameUI alpha 1
expect named bagClosedButton alpha 1

# On to the trapdoor, the frame entered last when the player quits.
tap-object 10003
wait 1000
expect scene 10100
quit
