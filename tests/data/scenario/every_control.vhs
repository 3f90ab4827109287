# Every control of the HUD and the menu in turn; after each the game still
# answers. The menu's screens and the HUD's book are entered and left by
# their back buttons.
wait 1600
tap 640 400
wait 1500
expect scene menu
tap 270 250
wait 800
expect scene more
tap 80 80
wait 800
expect scene menu
tap 290 400
wait 800
expect scene options
tap 80 80
wait 800
expect scene menu
tap 270 550
wait 800
expect scene creditsPage
tap 80 80
wait 800
expect scene menu
tap 850 400
expect popup shown
popup right
wait 2000
expect scene 10000
tap 90 720
wait 800
tap 1185 665
wait 1000
expect scene libro
tap 80 80
wait 1000
expect scene 10000
expect named fadeRect alpha 0
tap 90 720
wait 800
tap-object 10003
wait 1000
expect scene 10100
tap 80 80
wait 1000
expect scene 10000
tap 90 720
wait 800
tap 1190 90
wait 1500
expect scene menu
tap 850 400
wait 2000
expect scene 10000
tap-object 10001
wait 1000
expect scene 10300
quit
